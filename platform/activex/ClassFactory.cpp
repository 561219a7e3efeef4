/*
 * Counts a library's live controls through their destroyed signal, compares class names and finds
 * the file that holds an address.
 */
#include "platform/activex/ClassFactory.h"

#include "platform/activex/UserControl.h"

#include <dlfcn.h>

namespace cadrelle::activex {

void ServerObjects::track(UserControl* control) {
    if (!control)
        return;
    count_.fetch_add(1);
    // The lambda keeps this counter's address, so the counter must outlive the controls it tracks.
    QObject::connect(control, &QObject::destroyed, [this] { count_.fetch_sub(1); });
}

bool classIdMatches(const QString& id, const QString& clsid, const QString& progId) {
    auto bare = [](QString s) {
        s = s.trimmed();
        if (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    const QString wanted = bare(id);
    // An empty id is refused here, otherwise it would match a class registered without a class ID.
    if (wanted.isEmpty())
        return false;
    return wanted.compare(bare(clsid), Qt::CaseInsensitive) == 0 ||
           wanted.compare(progId, Qt::CaseInsensitive) == 0;
}

QString libraryFileOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace cadrelle::activex
