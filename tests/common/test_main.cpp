// Shared main of every test executable.
//
// Tests must not depend on the machine: the time zone is forced to one with
// daylight saving (date code that is only right in UTC fails here), Qt runs
// offscreen unless a display is asked for, and the locale is plain C.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#ifdef CADRELLE_TEST_RECORDING_UI
#include "platform/ui/RecordingUi.h"
#endif

#include <clocale>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());

    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#ifdef CADRELLE_TEST_RECORDING_UI
    // No test may ever block on a real message box: unless a test installs
    // its own, boxes are recorded and answered with their default button.
    cadrelle::ui::RecordingUi recorder;
#endif
    return RUN_ALL_TESTS();
}
