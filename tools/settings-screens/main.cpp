// Writes images of the settings dialogs on the demo practice (made in a
// temporary folder), opened from the main window as a user opens them, so
// that their look can be judged:
//   settings-general.png    frmSettings, tab "Générale"
//   settings-calendar.png   tab "Calendrier"
//   settings-rules.png      tab "Règles", Tuesday's rules listed
//   rule-editor.png         frmRegles on the first of them ("&Editer")
//   advanced-options.png    frmAdvancedOptions widened to show its hidden frames
// Run it under a virtual X server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" settings-screens OUTPUT_FOLDER
#include "mainwindow/frmMain.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/TabStrip.h"
#include "platform/text/Twips.h"
#include "platform/ui/RecordingUi.h"
#include "settings/SettingsWindows.h"
#include "settings/frmSettings.h"
#include "tools/make-demo/DemoPractice.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace cadrelle;

namespace {

QString outputFolder;
bool allSaved = true;

void save(QWidget* window, const char* name) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path = outputFolder + QLatin1Char('/') + QLatin1String(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "settings-screens: cannot write %s\n", path.toUtf8().constData());
        allSaved = false;
        return;
    }
    std::printf("%s\n", path.toUtf8().constData());
}

// Runs action on the next modal window that comes up (from its own loop).
void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, action, seen = QApplication::activeModalWidget()] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (!modal || modal == seen)
                             return;
                         timer->stop();
                         timer->deleteLater();
                         action(modal);
                     });
    timer->start();
}

void press(QWidget* window, const char* name) {
    forms::click(window->findChild<QWidget*>(QString::fromUtf8(name)));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings-screens OUTPUT_FOLDER\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    const QString why = demo::makeDemoPractice(home.path());
    if (!why.isEmpty()) {
        std::fprintf(stderr, "settings-screens: %s\n", why.toUtf8().constData());
        return 1;
    }
    qputenv("CADRELLE_HOME", home.path().toUtf8());
    ui::RecordingUi quiet; // no box may stop the pictures

    mainwindow::frmMain main;
    settings::registerSettingsWindows(main);
    if (!main.Initialize(demo::demoCommandLine()) || !main.Load())
        return 1;
    main.resize(1200, 800);
    main.show();

    onNextModal([](QWidget* dialog) {
        auto* tabs = dialog->findChild<forms::TabStrip*>(QStringLiteral("SSTab1"));
        save(dialog, "settings-general.png");
        tabs->setTab(1);
        save(dialog, "settings-calendar.png");
        tabs->setTab(2);
        dialog->findChild<QRadioButton*>(QStringLiteral("OpDate(1)"))->setChecked(true);
        dialog->findChild<QRadioButton*>(QStringLiteral("optDay(3)"))->setChecked(true);
        save(dialog, "settings-rules.png");
        onNextModal([](QWidget* editor) {
            save(editor, "rule-editor.png");
            press(editor, "cmdCancel");
        });
        press(dialog, "btnEditerRegle");
        press(dialog, "cmdCancel");
    });
    main.ShowSettings();

    onNextModal([](QWidget* dialog) {
        dialog->resize(text::twipsToPixels(14200), dialog->height());
        save(dialog, "advanced-options.png");
        press(dialog, "btnCancel");
    });
    main.ShowAdvancedOptions();
    main.Unload();
    return allSaved ? 0 : 1;
}
