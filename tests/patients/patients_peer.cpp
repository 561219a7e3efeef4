// patients_peer DATABASE PREFIX COUNT
//
// A second workstation that adds COUNT patients named PREFIX + n to the
// patient base, numbering each inside its own write transaction, and prints
// the numbers it was given, one a line.
#include "PatientRows.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    try {
        for (int i = 0; i < count; ++i) {
            const auto n = cadrelle::testing::addNumberedPatient(
                path, prefix + QString::number(i), QStringLiteral("Prénom"), QDate(1980, 1, 1));
            std::printf("%d\n", n);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
