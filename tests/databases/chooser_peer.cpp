// A second process of the chooser's tests: opens the data-provider chooser
// on the per-user settings file given, shows each type in turn and prints
// the text it offers for it, one line per type, then cancels.
//   chooser_peer SETTINGS_FILE ACTIVE_TYPE
#include "databases/frmCalendarDataChooser.h"

#include "platform/settings/UserSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    cadrelle::settings::setUserSettingsFile(QString::fromLocal8Bit(argv[1]));
    cadrelle::databases::frmCalendarDataChooser chooser;
    chooser.m_eActiveDataProvider = QString::fromLocal8Bit(argv[2]).toInt();
    chooser.load();
    const char* options[] = {"rdDP_Memory", "rdDP_Access", "rdDP_MAPI", "rdDP_SQLServer",
                             "rdDP_MySQL"};
    for (const char* name : options) {
        chooser.control<QRadioButton>(QString::fromLatin1(name))->setChecked(true);
        std::printf("%s\n", qPrintable(chooser.control<QLineEdit>("txtConnectionStr")->text()));
    }
    chooser.unload();
    return 0;
}
