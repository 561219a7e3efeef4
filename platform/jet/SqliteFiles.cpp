#include "platform/jet/SqliteFiles.h"

#include "platform/text/Files.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

bool allowed(const char* path, unsigned mode) {
    if (S_ISDIR(mode))
        return true;
    // SQLite seeds its random numbers from there.
    return S_ISCHR(mode) && std::strcmp(path, "/dev/urandom") == 0;
}

// In place of SQLite's own open (which is open(2) itself).
int openRegular(const char* path, int flags, int mode) {
    return text::openSharedFile(AT_FDCWD, path, flags, unsigned(mode), allowed);
}

} // namespace

void openRegularFilesOnly() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        if (vfs->xGetSystemCall(vfs, "open"))
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openRegular));
    });
}

} // namespace cadrelle::jet::detail
