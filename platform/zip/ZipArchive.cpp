/*
 * Unpacks chosen entries of a zip archive into a folder, and writes new archives. extractExpected
 * goes through the entries once, unpacking each wanted one to a temporary file that is synced and
 * checked, and collects them in a list; only after the last entry does it hand the whole list to
 * replaceFileSet. Until then an early return is enough to clean up, because the temporary files
 * delete themselves. writeArchive hands its entries to libzip, which produces the file when the
 * archive is closed.
 */
#include "ZipArchive.h"

#include "FileSet.h"

#include "platform/text/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace cadrelle::zip {

namespace {

// The archive is only read here, so it is discarded rather than closed: there is nothing to write
// back.
struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// When zip_open fails there is no archive to ask, only a code. The text belongs to the error
// object, so it is copied before zip_error_fini.
QString libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveError(zip_t* za) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

bool isLink(zip_t* za, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0)
        return true; // unreadable attributes: not trusted
    // Entries made on Unix keep the file mode in the upper 16 bits. A link with mode 0120777 has
    // attributes 0xA1FF0000; the shift gives 0xA1FF, and masking with S_IFMT leaves 0xA000, which
    // is S_IFLNK.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// A file being unpacked beside its target.
struct Pending {
    QString entryName;
    QString target;
    // Deletes its file when destroyed, unless auto-remove is switched off; every early return in
    // extractExpected relies on this.
    std::unique_ptr<QTemporaryFile> file;
};

} // namespace

ExtractResult extractExpected(const QString& archivePath, const QString& folder,
                              const QList<ExpectedFile>& expected, const ExtractLimits& limits) {
    ExtractResult result;
    const QString archiveName = QFileInfo(archivePath).fileName();
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks, and an archive that fails them is
    // not opened.
    Archive za(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        result.error = QStringLiteral("L'archive %1 ne peut pas être ouverte : %2")
                           .arg(archiveName, libzipError(code));
        return result;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > limits.maxEntries) {
        result.error = QStringLiteral("L'archive %1 contient trop de fichiers.").arg(archiveName);
        return result;
    }

    std::vector<Pending> pending;
    // Indexed like expected: whether an acceptable entry has been met for that name.
    std::vector<bool> found(expected.size(), false);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            result.error = QStringLiteral("L'archive %1 est illisible : %2")
                               .arg(archiveName, archiveError(za.get()));
            return result;
        }
        const QString name = QString::fromUtf8(st.name);
        int match = -1;
        for (int e = 0; e < expected.size(); ++e)
            if (name.compare(expected[e].name, Qt::CaseInsensitive) == 0)
                match = e;
        const bool encrypted =
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (match < 0 || isLink(za.get(), zip_uint64_t(i)) || encrypted) {
            result.ignored.append(name);
            continue;
        }
        // Ignored entries never get this far, so a link called Config.mdb followed by a regular
        // Config.mdb is not a duplicate.
        if (found[match]) {
            result.error = QStringLiteral("L'archive %1 contient deux fois %2.")
                               .arg(archiveName, expected[match].name);
            return result;
        }
        found[match] = true;
        // The declared size only allows an early refusal before anything is written. A missing one
        // counts as 0, and the bytes really read are counted in the loop below.
        const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        auto tooLarge = [&] {
            result.error = QStringLiteral("L'archive %1 : le fichier %2 est trop volumineux.")
                               .arg(archiveName, expected[match].name);
            return result;
        };
        // With the default limits, 600 MiB already unpacked and an entry declaring 500 MiB: the
        // entry passes its own 512 MiB cap, but the total of 1100 MiB exceeds 1024, so the
        // extraction fails.
        if (declared > limits.maxEntrySize || total + declared > limits.maxTotalSize)
            return tooLarge();

        Pending p;
        p.entryName = name;
        p.target = text::resolvePath(text::joinPath(folder, expected[match].name));
        // The file is created in the target's folder so that the later rename stays within one
        // file system. The six X are replaced by characters that removeReplacementLitter's pattern
        // expects.
        p.file = std::make_unique<QTemporaryFile>(text::joinPath(
            folder, QStringLiteral(".") + expected[match].name + QStringLiteral(".XXXXXX")));
        if (!p.file->open()) {
            result.error = QStringLiteral("Le fichier %1 ne peut pas être écrit dans %2 : %3")
                               .arg(expected[match].name, folder, p.file->errorString());
            return result;
        }
        Entry entry(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!entry) {
            result.error = QStringLiteral("L'archive %1 : %2 est illisible (%3).")
                               .arg(archiveName, name, archiveError(za.get()));
            return result;
        }
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        qint64 entrySize = 0;
        for (;;) {
            const zip_int64_t n =
                zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                result.error = QStringLiteral("L'archive %1 : %2 est endommagé (%3).")
                                   .arg(archiveName, name,
                                        QString::fromUtf8(
                                            zip_error_strerror(zip_file_get_error(entry.get()))));
                return result;
            }
            if (n == 0)
                break;
            entrySize += n;
            total += n;
            // Tested before the write, so a block that passes a cap is never written to the file.
            if (entrySize > limits.maxEntrySize || total > limits.maxTotalSize)
                return tooLarge();
            if (p.file->write(buffer.constData(), n) != n) {
                result.error = QStringLiteral("Le fichier %1 ne peut pas être écrit : %2")
                                   .arg(expected[match].name, p.file->errorString());
                return result;
            }
        }
        // flush moves Qt's buffer to the descriptor, then fsync moves it to the disk; in the other
        // order the last bytes could miss the sync. replaceFileSet relies on the contents being on
        // disk before it renames.
        if (!p.file->flush() || ::fsync(p.file->handle()) != 0) {
            result.error = QStringLiteral("Le fichier %1 ne peut pas être écrit : %2")
                               .arg(expected[match].name, p.file->errorString());
            return result;
        }
        // Closing keeps the file and its name, so the check can open it by path.
        p.file->close();
        if (expected[match].check) {
            const QString why = expected[match].check(p.file->fileName());
            if (!why.isEmpty()) {
                result.error = why;
                return result;
            }
        }
        // Until this move p belongs to the loop pass, so a failed check deletes its file at once.
        pending.push_back(std::move(p));
    }
    // Can only be decided after the last entry, as the archive may hold the files in any order. A
    // required name present only as a link or encrypted entry counts as missing.
    for (int e = 0; e < expected.size(); ++e) {
        if (expected[e].required && !found[e]) {
            result.error = QStringLiteral("L'archive %1 ne contient pas %2.")
                               .arg(archiveName, expected[e].name);
            return result;
        }
    }
    // Only bare file names are passed on: replaceFileSet works inside the folder and refuses
    // anything with a separator.
    QList<Replacement> set;
    for (const Pending& p : pending)
        set.append(
            Replacement{QFileInfo(p.file->fileName()).fileName(), QFileInfo(p.target).fileName()});
    const QString notReplaced = replaceFileSet(folder, set);
    if (!notReplaced.isEmpty()) {
        result.error = notReplaced;
        return result;
    }
    for (Pending& p : pending) {
        // Switched off only once the set is in place; on failure the destructors still delete what
        // remains under the temporary names.
        p.file->setAutoRemove(false);
        result.written.append(p.target);
    }
    result.ok = true;
    return result;
}

bool writeArchive(const QString& path, const QList<ZipEntry>& entries, QString* error) {
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return failed(libzipError(code));
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index;
        if (e.directory) {
            index = zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The source keeps its own copy: the buffers may go before zip_close.
            void* copy = ::malloc(std::max<size_t>(1, size_t(e.data.size())));
            // At least one byte is requested because malloc(0) may return null, which would make
            // an empty entry look like a lack of memory.
            if (!copy) {
                zip_discard(za);
                return failed(QStringLiteral("out of memory"));
            }
            ::memcpy(copy, e.data.constData(), size_t(e.data.size()));
            // The final 1 hands the buffer to libzip, which frees it along with the source. Only
            // when no source was created must it be freed here.
            zip_source_t* source = zip_source_buffer(za, copy, zip_uint64_t(e.data.size()), 1);
            if (!source) {
                ::free(copy);
                // The message is read before zip_discard, which destroys the archive that holds
                // it.
                const QString why = archiveError(za);
                zip_discard(za);
                return failed(why);
            }
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            index = zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            const QString why = archiveError(za);
            zip_discard(za);
            return failed(why);
        }
        // Stores the mode in the upper 16 bits, where isLink looks for it.
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The entries are compressed and written here, so a full disk shows up only now. A successful
    // close frees the archive; a failed one does not, hence the discard.
    if (zip_close(za) != 0) {
        const QString why = archiveError(za);
        zip_discard(za);
        return failed(why);
    }
    return true;
}

} // namespace cadrelle::zip
