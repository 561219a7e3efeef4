/*
 * Starts the agenda program as a separate process and gathers what it leaves behind: its exit
 * code, the message boxes it logged and its user settings. The constructor sets the environment
 * and starts the process; finish() must then be called to wait for it and read the files. Both
 * sides meet in a scratch folder that lives as long as the RunningProgram.
 */
#include "ProgramRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace cadrelle::testing {

RunningProgram::RunningProgram(const AgendaFolder& folder, const QString& commandLine,
                               const RunOptions& options)
    : process_(std::make_unique<QProcess>()), deadlineMs_(options.deadlineMs) {
    QProcessEnvironment env = options.environment;
    env.insert("CADRELLE_HOME", folder.programFolder());
    env.insert("CADRELLE_BOX_LOG", scratch_.file("boxes.jsonl"));
    env.insert("CADRELLE_QUIT_AFTER_PAINT", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", scratch_.file("config"));
    process_->setProcessEnvironment(env);
    if (options.asOrdinaryUser && ::getuid() == 0) {
        // The child gives up root below, so the scratch folder is opened to everyone; otherwise it
        // could not write its log and settings there.
        QFile::setPermissions(scratch_.path(), QFile::Permissions(0x7777));
        env.insert("XDG_RUNTIME_DIR", scratch_.path());
        // The process holds its own copy of the environment, so the added variable needs a second
        // call.
        process_->setProcessEnvironment(env);
        process_->setChildProcessModifier([] {
            // Runs in the child before the program starts. The user id goes last, since without
            // root the groups could no longer be changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
    }
    process_->start(options.program.isEmpty() ? binFolder() + "/cadrelle" : options.program,
                    {commandLine});
}

ProgramRun RunningProgram::finish() {
    ProgramRun run;
    if (!process_->waitForFinished(deadlineMs_)) {
        process_->kill();
        process_->waitForFinished();
        ADD_FAILURE() << "the program did not end";
        // A killed run keeps the exit code -1 and has no boxes.
        return run;
    }
    run.exitCode = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -2;
    QFile log(scratch_.file("boxes.jsonl"));
    if (log.open(QIODevice::ReadOnly))
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty()) {
                // One JSON object per line; the empty piece after the last line break is skipped.
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                run.boxes.push_back(
                    {o["title"].toString(), o["style"].toInt(), o["text"].toString()});
            }
    QFile user(scratch_.file("config/Cadrelle/UserSettings.ini"));
    if (user.open(QIODevice::ReadOnly))
        run.userSettings = QString::fromLatin1(user.readAll());
    return run;
}

ProgramRun runProgram(const AgendaFolder& folder, const QString& commandLine,
                      const RunOptions& options) {
    return RunningProgram(folder, commandLine, options).finish();
}

} // namespace cadrelle::testing
