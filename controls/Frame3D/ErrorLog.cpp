/*
 * Turns a failure into an optional message box and one appended log line. ErrorTrap::report()
 * unpacks a caught exception into number and description and hands them to LogError(), which
 * builds the box text and the log line with separate formatters. The box goes to the installed
 * hook if there is one, otherwise to the user-interface service. The hook is process-wide state
 * shared by all callers.
 */
#include "controls/Frame3D/ErrorLog.h"

#include "platform/activex/ActiveXError.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace cadrelle::frame3d {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

ErrorBoxHook& boxHook() {
    // A function-local static, so the hook exists from its first use, whatever the order of static
    // initialisation.
    static ErrorBoxHook hook;
    return hook;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The Windows names first, as the log has always recorded them.
QString environmentValue(std::initializer_list<const char*> names) {
    // A variable that is set but empty counts as unset, so the search moves on to the next name.
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

void appendToLog(const QString& line) {
    const QString path = errorLogPath();
    // The folder may not exist on the first report, and opening a file does not create its parent
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Append keeps the earlier lines. Text mode is left off because the line already carries its
    // own CR LF.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(text::toCp1252(line));
}

} // namespace

QString errorLogPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + QStringLiteral("/Cadrelle/ErrorLog.txt");
}

QString errorMessageText(const QString& errNumber, const QString& errDescription,
                         const QString& moduleName, const QString& procName) {
    QString text = QStringLiteral("Error occured: ");
    if (!errNumber.isEmpty())
        text += errNumber;
    // This break is added even without a number. Number "5", no description, module "Bevelon" and
    // procedure "Paint" give "Error occured: 5", "Module: Bevelon" and "Function: Paint" on three
    // lines.
    text += kCrLf;
    if (!errDescription.isEmpty())
        text += QStringLiteral("Description: ") + errDescription + kCrLf;
    if (!moduleName.isEmpty())
        text += QStringLiteral("Module: ") + moduleName + kCrLf;
    if (!procName.isEmpty())
        text += QStringLiteral("Function: ") + procName;
    return text;
}

QString errorLogLine(const QDateTime& when, const QString& errNumber, const QString& errDescription,
                     const QString& moduleName, const QString& procName, const QString& userName,
                     const QString& computerName) {
    // Empty values still produce a pair of quotes, so each field keeps its position in the line.
    const QStringList fields{
        QLatin1Char('#') + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#'),
        quoted(errNumber),
        quoted(errDescription),
        quoted(moduleName),
        quoted(procName),
        quoted(kLibraryTitle + QStringLiteral(" v") + kLibraryVersion),
        quoted(userName),
        quoted(computerName)};
    return fields.join(QLatin1Char(',')) + kCrLf;
}

void setErrorBoxHook(ErrorBoxHook hook) {
    boxHook() = std::move(hook);
}

void LogError(bool showMessage, const QString& errNumber, const QString& errDescription,
              const QString& moduleName, const QString& procName) {
    if (showMessage) {
        const QString text = errorMessageText(errNumber, errDescription, moduleName, procName);
        const QString title = kLibraryTitle + QStringLiteral(" - ERROR");
        if (boxHook())
            boxHook()(text, title);
        else
            ui::Ui::instance().msgBox(text, ui::vbOKOnly + ui::vbCritical, title);
    }
    QString computer = environmentValue({"computername", "COMPUTERNAME"});
    if (computer.isEmpty())
        computer = QSysInfo::machineHostName();
    // The time is taken here, after the box has returned, so with a box shown it is the time of
    // closing rather than of the failure.
    appendToLog(errorLogLine(QDateTime::currentDateTime(), errNumber, errDescription, moduleName,
                             procName, environmentValue({"username", "USERNAME", "USER"}),
                             computer));
}

void ErrorTrap::report(std::exception_ptr error) const {
    QString number;
    QString description;
    try {
        // Rethrowing lets the handlers sort the error by type. ActiveXError comes first so that
        // its number is kept; the other two leave the number empty.
        std::rethrow_exception(error);
    } catch (const activex::ActiveXError& e) {
        number = QString::number(e.number());
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        description = QStringLiteral("Unknown error");
    }
    LogError(showMessage_, number, description, kLibraryTitle, procName_);
}

} // namespace cadrelle::frame3d
