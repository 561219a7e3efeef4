#pragma once
// The agenda program run as a black box: a process, offscreen, in a
// temporary program folder (CADRELLE_HOME), with its message boxes logged
// (CADRELLE_BOX_LOG) and a close after the first paint
// (CADRELLE_QUIT_AFTER_PAINT).

#include "AgendaFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <vector>

namespace cadrelle::testing {

struct Box {
    QString title;
    int style = 0;
    QString text;
};

struct ProgramRun {
    int exitCode = -1; // -2 when the program crashed
    std::vector<Box> boxes;
    QString userSettings; // the per-user settings file's text
};

struct RunOptions {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Run as an ordinary user (nobody) when the tests run as root, so that
    // file permissions count; the folders it needs must let it in.
    bool asOrdinaryUser = false;
    // How long the run may take before it counts as hung: killed, a failure.
    int deadlineMs = 60000;
    // The program file run; empty for the build's cadrelle.
    QString program;
};

// One run started; finish() waits for its end (the options' deadline at most).
class RunningProgram {
  public:
    RunningProgram(const AgendaFolder& folder, const QString& commandLine,
                   const RunOptions& options = {});
    ProgramRun finish();

  private:
    TempFolder scratch_;
    std::unique_ptr<QProcess> process_;
    int deadlineMs_ = 0;
};

ProgramRun runProgram(const AgendaFolder& folder, const QString& commandLine,
                      const RunOptions& options = {});

} // namespace cadrelle::testing
