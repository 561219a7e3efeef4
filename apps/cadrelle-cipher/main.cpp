// cadrelle-cipher encrypt TEXT   prints the enciphered text in uppercase hexadecimal
// cadrelle-cipher decrypt HEX    prints the plain text
//
// The key is the shared cipher key of the agenda program: Agenda.ini of the
// program folder (CADRELLE_HOME, else this program's folder), section
// "Cadrelle", key "SharedCipherKey". Texts are UTF-8 on the terminal and
// Windows-1252 inside the cipher (a character without a Windows-1252 byte
// becomes "?").
//
// Exit status: 0 done; 1 the key is missing or the text cannot be
// deciphered (the reason on stderr); 2 wrong usage.

#include "ConsoleUi.h"
#include "foundation/EnCryptX.h"
#include "foundation/IniFiles.h"
#include "foundation/modAPI.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
}

int usage() {
    print(stderr, QStringLiteral("usage: cadrelle-cipher encrypt TEXT\n"
                                 "       cadrelle-cipher decrypt HEX"));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cadrelle::cipher::ConsoleUi console;
    cadrelle::ui::Ui::setInstance(&console);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return usage();
    const QString& command = args[1];
    if (command != u"encrypt" && command != u"decrypt")
        return usage();

    using namespace cadrelle::foundation;
    const QString ini = agendaIniPath();
    const auto key = readSharedCipherKey(ini);
    if (!key) {
        print(stderr, missingCipherKeyMessage(ini));
        return 1;
    }

    EnCryptX cipher;
    if (command == u"encrypt") {
        print(stdout, cipher.EncryptString(args[2], *key, true));
        return 0;
    }
    const QString plain = cipher.DecryptString(args[2], *key, true);
    if (console.reported())
        return 1;
    print(stdout, plain);
    return 0;
}
