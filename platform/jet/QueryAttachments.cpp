// Linked bases of queries ([;Database=path].Table) kept attached between
// queries (Connection::attachForQuery): a search over linked bases then
// reads the files, not their whole schema again each time.

#include "platform/jet/Connection.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace cadrelle::jet::detail {

namespace {

bool identify(const QString& path, quint64* device, quint64* inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = quint64(st.st_dev);
    *inode = quint64(st.st_ino);
    return true;
}

} // namespace

bool Connection::attachForQuery(const QString& alias, const QString& given,
                                const QStringList& tables) {
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].alias != alias)
            continue;
        quint64 device = 0, inode = 0;
        if (depth_ == 0 && kept_[i].given == given && identify(kept_[i].path, &device, &inode) &&
            device == kept_[i].device && inode == kept_[i].inode)
            return true; // the same file, attached already
        detach(alias);
        kept_.removeAt(i);
        break;
    }
    // The file's identity before the attach, checked again after it: a file
    // replaced in between is not kept.
    const QString path = checkedAttachPath(given);
    quint64 device = 0, inode = 0;
    const bool known = identify(path, &device, &inode);
    attach(alias, path, tables);
    if (depth_ > 0 || !known || attachedAccess(alias))
        return false;
    quint64 deviceAfter = 0, inodeAfter = 0;
    if (!identify(path, &deviceAfter, &inodeAfter) || deviceAfter != device || inodeAfter != inode)
        return false;
    kept_.append({alias, given, path, device, inode,
                  alias + u':' + QString::number(device) + u':' + QString::number(inode) + u';'});
    return true;
}

void Connection::dropQueryAttachments() {
    const QList<KeptAttachment> kept = std::exchange(kept_, {});
    for (const KeptAttachment& k : kept)
        detach(k.alias);
}

QString Connection::queryAttachmentFiles(const QStringList& aliases) const {
    QString out;
    for (const QString& alias : aliases) {
        const auto it = std::find_if(kept_.cbegin(), kept_.cend(),
                                     [&](const KeptAttachment& k) { return k.alias == alias; });
        if (it == kept_.cend())
            return {};
        out += it->files;
    }
    return out;
}

} // namespace cadrelle::jet::detail
