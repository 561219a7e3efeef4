// make-demo PROGRAM_FOLDER
//
// Prepares the demo practice in PROGRAM_FOLDER (created when missing; it
// must not hold an agenda yet): Agenda.ini with the demo's shared cipher key
// and agenda 1 "Cabinet Demo", the data folder Donnees/ (Config.mdb with
// settings and booking rules of two practitioners, Events.mdb with a week of
// appointments around today), the patient folder Patients/ and the
// activity-log folder Journal/.
//
// Prints the command line that opens agenda 1 (the launcher's enciphered
// agenda number) on stdout:
//
//     CADRELLE_HOME=PROGRAM_FOLDER cadrelle "$(make-demo PROGRAM_FOLDER)"
//
// Exit status: 0 done; 1 failed (the reason on stderr); 2 wrong usage.

#include "DemoPractice.h"

#include "platform/ui/RecordingUi.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: make-demo PROGRAM_FOLDER\n", stderr);
        return 2;
    }
    // No window here: messages of the layers below go to stderr.
    cadrelle::ui::RecordingUi boxes;
    const QString error = cadrelle::demo::makeDemoPractice(args[1]);
    for (const auto& box : boxes.messages())
        std::fprintf(stderr, "make-demo: %s\n", box.text.toUtf8().constData());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "make-demo: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("%s\n", cadrelle::demo::demoCommandLine(1).toUtf8().constData());
    return 0;
}
