// A web client that stores archive answers over and over, for the tests
// that kill it at random points: argv[1] is the client's folder, the other
// arguments files holding answer bodies, stored in turn as "Config.zip"
// (each must bring Config.mdb). Prints "ready" once started, then the
// number of each answer stored.
#include "webclient/ClientFolder.h"
#include "webclient/ModZip.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: webclient_worker FOLDER BODY...\n");
        return 2;
    }
    qputenv("CADRELLE_HOME", argv[1]);
    if (!cadrelle::webclient::setUpClientFolder())
        return 1;
    QList<QByteArray> bodies;
    for (int i = 2; i < argc; ++i) {
        QFile f(QFile::decodeName(argv[i]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        bodies.append(f.readAll());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (long n = 0;; ++n) {
        const QString why = cadrelle::webclient::StoreArchiveAnswer(
            QStringLiteral("Config.zip"), bodies[n % bodies.size()], QStringLiteral("Config.mdb"));
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
