// cadrelle-mdbread ACCESS-FILE IMAGE-FILE --all
// cadrelle-mdbread ACCESS-FILE IMAGE-FILE --tables [TABLE...]
//
// Reads a genuine Access file (never writing it) and writes its image: an
// SQLite database with the storage layer's catalogue, every user table with
// its indexes, and the rows of every table (--all) or of the tables named.
// The agenda runs it, under limits of memory and time, so that a damaged
// file that makes libmdb crash, loop or take memory without end never takes
// the agenda down (platform/jet/AccessReader.h). Not meant to be run by hand.
//
// Exit status: 0 the image is written; 2 the file is damaged (whatever stops
// the read that is not one of the others); 3 it cannot be opened; 4 the
// image cannot be written (a write that failed); 5 out of memory; 64 wrong
// usage. The image is readable by this account only.
// The reason is the last line on stderr, after "cadrelle-mdbread: ".

#include "platform/jet/AccessReader.h"
#include "platform/jet/JetError.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <new>

#include <sys/prctl.h>
#include <sys/stat.h>

namespace jet = cadrelle::jet;

namespace {

int fail(const char* reason, int code) {
    std::fprintf(stderr, "cadrelle-mdbread: %s\n", reason);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever happens, no core file holding the patients' data.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The copy of the patients' data is for this account only, whatever the
    // umask.
    ::umask(077);
    const bool all = argc == 4 && std::strcmp(argv[3], "--all") == 0;
    if (!all && (argc < 4 || std::strcmp(argv[3], "--tables") != 0))
        return fail("usage: cadrelle-mdbread ACCESS-FILE IMAGE-FILE --all | --tables [TABLE...]",
                    jet::detail::ReaderUsage);
    QStringList tables;
    for (int i = 4; i < argc; ++i)
        tables << QString::fromUtf8(argv[i]);
    try {
        jet::detail::writeAccessImage(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]),
                                      tables, all);
        return 0;
    } catch (const jet::JetError& e) {
        // Only a write of the copy that failed (a full disk, an I/O error)
        // is the copy's fault; whatever else stops the read comes from the
        // file.
        switch (e.kind()) {
        case jet::ErrorKind::Io:
            return fail(e.what(), jet::detail::ReaderNoImage);
        case jet::ErrorKind::CannotOpen:
            return fail(e.what(), jet::detail::ReaderCannotOpen);
        default:
            return fail(e.what(), jet::detail::ReaderDamaged);
        }
    } catch (const std::bad_alloc&) {
        return fail("out of memory", jet::detail::ReaderNoMemory);
    }
}
