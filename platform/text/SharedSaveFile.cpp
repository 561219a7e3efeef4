#include "SharedSaveFile.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::text {

bool SharedSaveFile::open(OpenMode mode) {
    if (!QSaveFile::open(mode))
        return false;
    // QSaveFile follows a link to the file it replaces: so does stat().
    struct stat old {};
    struct stat made {};
    if (::stat(QFile::encodeName(fileName()).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fstat(int(handle()), &made) == 0 && made.st_gid != old.st_gid &&
        ::fchown(int(handle()), uid_t(-1), old.st_gid) != 0) {
        // Not a member of that group: the file keeps the group it was given.
    }
    return true;
}

} // namespace cadrelle::text
