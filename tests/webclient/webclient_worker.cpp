// A web client that stores archive answers over and over, for the tests
// that kill it at random points: argv[1] is the client's folder, the other
// arguments the archive's name ("Config.zip"), the database each answer
// must bring ("Config.mdb") and files holding answer bodies, stored in
// turn. Prints "ready" once started, then the number of each answer stored.
#include "webclient/ClientFolder.h"
#include "webclient/ModZip.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: webclient_worker FOLDER ARCHIVE DATABASE BODY...\n");
        return 2;
    }
    qputenv("CADRELLE_HOME", argv[1]);
    if (!cadrelle::webclient::setUpClientFolder())
        return 1;
    QList<QByteArray> bodies;
    const QString archive = QString::fromLocal8Bit(argv[2]);
    const QString database = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        QFile f(QFile::decodeName(argv[i]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        bodies.append(f.readAll());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (long n = 0;; ++n) {
        const QString why =
            cadrelle::webclient::StoreArchiveAnswer(archive, bodies[n % bodies.size()], database);
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
