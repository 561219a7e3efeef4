#include "platform/jet/SqliteFiles.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cadrelle::jet::detail {

namespace {

using OpenCall = int (*)(const char*, int, int);

// SQLite's own open, called by ours.
OpenCall systemOpen = nullptr;

bool allowed(const char* path, const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return true;
    // SQLite seeds its random numbers from there.
    return S_ISCHR(st.st_mode) && std::strcmp(path, "/dev/urandom") == 0;
}

int openRegular(const char* path, int flags, int mode) {
    const int fd = systemOpen(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && allowed(path, st)) {
        if ((flags & O_NONBLOCK) == 0) {
            const int now = ::fcntl(fd, F_GETFL);
            if (now != -1)
                ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
        }
        return fd;
    }
    ::close(fd);
    errno = EINVAL;
    return -1;
}

} // namespace

void openRegularFilesOnly() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        if (systemOpen)
            vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openRegular));
    });
}

} // namespace cadrelle::jet::detail
