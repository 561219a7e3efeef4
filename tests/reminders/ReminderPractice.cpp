/*
 * Prepares the process-wide state that the reminder code reads (CADRELLE_HOME, the program values,
 * the open configuration database) and drives a second program on the same Events.mdb. The
 * constructor creates the files first, then fixes the clock and starts monitoring; the destructor
 * stops the users of the data before closing it. The member now is read at each call, by the
 * reminders and by the services alike, so moving it moves both. Peer commands go through run() and
 * have ended when it returns, except peerTake(), which hands over a running process. Because the
 * state is global, two practices must not be alive at once in one process.
 */
#include "ReminderPractice.h"

#include "databases/modCreerBaseConfig.h"
#include "foundation/ConfigStore.h"
#include "foundation/IniFiles.h"
#include "foundation/modCadrelle.h"
#include "platform/calendar/model/CalendarEvent.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace cadrelle::testing {

namespace {

QString peerProgram() {
    return binFolder() + QStringLiteral("/reminders_peer");
}

// With no home given, the peer inherits this process's environment, and so the program folder that
// the constructor put in CADRELLE_HOME. A time-out or a non-zero exit code is recorded as a test
// failure, but the output read so far is still returned.
QString run(const QStringList& arguments, const QString& home = {}) {
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CADRELLE_HOME"), home);
        process.setProcessEnvironment(environment);
    }
    process.start(peerProgram(), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

ReminderPractice::ReminderPractice() : now(QDate(2026, 3, 9), QTime(9, 50)) {
    // Kept apart from the value, because qgetenv() gives an empty array both for an unset variable
    // and for an empty one.
    hadHome_ = qEnvironmentVariableIsSet("CADRELLE_HOME");
    oldHome_ = qgetenv("CADRELLE_HOME");
    // The folder must exist before the databases are created in it.
    QDir().mkpath(programFolder());
    qputenv("CADRELLE_HOME", programFolder().toUtf8());
    foundation::program().AgendaName = QStringLiteral("Cabinet");
    foundation::program().DataFolder = programFolder();

    databases::CreateConfigDatabase(programFolder());
    EXPECT_TRUE(foundation::OpenConfigDatabase(programFolder() + QStringLiteral("Config.mdb")));

    provider.setConnectionString(connection());
    EXPECT_TRUE(provider.create()) << provider.lastError().toStdString();
    provider.labels().add(0, QStringLiteral("Praticien 1:Consultation"), 0xFFFFFF);
    provider.labels().add(8, QStringLiteral("Praticien 2:Consultation"), 0xFFFFFF);

    // The clock comes before monitoring, so that the first search for due reminders already uses
    // the fixed time and not the real one.
    reminders.setClock([this] { return now; });
    reminders.setMonitoring(true);

    modem.setTimeOutUnitMs(400);
    modem.setOperatorRetryPauseMs(20);
    // An empty callback keeps the modem code from closing windows on the machine that runs the
    // tests.
    modem.setCloseWindowByTitle([](const QString&) {});
}

ReminderPractice::~ReminderPractice() {
    // The modem and the monitoring stop first, since the reminders hold a reference to the
    // provider that is closed next.
    modem.msComDisconnect();
    reminders.setMonitoring(false);
    provider.close();
    foundation::CloseConfigDatabase();
    if (hadHome_)
        qputenv("CADRELLE_HOME", oldHome_);
    else
        qunsetenv("CADRELLE_HOME");
}

// programFolder() ends with a slash, so the file name follows directly. The peer receives this
// same string, which is what makes both processes share one file.
QString ReminderPractice::connection() const {
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") + programFolder() +
           QStringLiteral("Events.mdb';");
}

QString ReminderPractice::body(const QString& mobile, const QString& email) {
    // The list starts as 14 empty strings. Joining them gives 13 separators and the one added at
    // the end makes 14, so the text begins DUPONT§Jean§§§ and then the mobile.
    QStringList fields(14);
    fields[0] = QStringLiteral("DUPONT");
    fields[1] = QStringLiteral("Jean");
    fields[4] = mobile;
    fields[13] = email;
    return fields.join(QChar(u'§')) + QChar(u'§');
}

calendar::CalendarEventPtr ReminderPractice::add(const QString& subject, const QDateTime& start,
                                                 int lead, const QString& body, int labelId) {
    auto event = provider.createEvent();
    event->Subject = subject;
    event->Body = body;
    event->LabelID = labelId;
    event->StartDateTime = start;
    // Each appointment lasts 20 minutes. With the default clock at 09:50, a start at 10:00 and a
    // lead of 15 fall due at 09:45, so the reminder is already due.
    event->EndDateTime = start.addSecs(1200);
    event->IsReminder = true;
    event->ReminderMinutesBeforeStart = lead;
    EXPECT_TRUE(provider.addEvent(event)) << provider.lastError().toStdString();
    return event;
}

void ReminderPractice::setCom(const QString& com) {
    foundation::WriteAgendaIni(QStringLiteral("Cabinet"), QStringLiteral("COM"), com);
}

void ReminderPractice::setConfig(const QString& section, const QString& item,
                                 const QString& value) {
    foundation::WriteConfigValue(section, item, value);
}

void ReminderPractice::useSmtpServer(int port) {
    setConfig(QStringLiteral("Mails"), QStringLiteral("SMTP"), QStringLiteral("127.0.0.1"));
    setConfig(QStringLiteral("Mails"), QStringLiteral("From"), QStringLiteral("rappels@cabinet.test"));
    setConfig(QStringLiteral("Mails"), QStringLiteral("Subject"), QStringLiteral("Rappel"));
    setConfig(QStringLiteral("Mails"), QStringLiteral("First"), QStringLiteral("Bonjour"));
    mail::SmtpOptions options;
    // The port goes to this sender's options and not to the settings table, so the peer has to be
    // given it as an argument.
    options.port = port;
    options.connectTimeoutMs = 3000;
    options.timeoutMs = 5000;
    sender.setOptions(options);
}

// The result holds pointers to members and lambdas that capture this, so it must not outlive the
// practice.
reminders::ReminderServices ReminderPractice::services() {
    reminders::ReminderServices s;
    s.reminders = &reminders;
    s.labelName = [this](int id) {
        const calendar::EventLabel* label = provider.labels().find(id);
        // An unknown label gives an empty name.
        return label ? label->name : QString();
    };
    s.highEdit = &edit;
    s.mailSender = &sender;
    s.modem = &modem;
    s.now = [this] { return now; };
    s.pauseSeconds = 0.02;
    return s;
}

QStringList ReminderPractice::peerDue(const QDateTime& at) const {
    // The peer prints one subject per line. Skipping empty parts drops the piece after the last
    // line break, so no due reminder gives an empty list.
    return run({connection(), QStringLiteral("due"), at.toString(Qt::ISODate)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ReminderPractice::peerAdd(const QString& subject, const QDateTime& start, int lead) const {
    run({connection(), QStringLiteral("add"), subject, start.toString(Qt::ISODate),
         QString::number(lead)});
}

void ReminderPractice::peerDismiss(const QDateTime& at, const QStringList& subjects) const {
    run(QStringList{connection(), QStringLiteral("dismiss"), at.toString(Qt::ISODate)} + subjects);
}

void ReminderPractice::peerSnooze(const QDateTime& at, int minutes,
                                  const QStringList& subjects) const {
    run(QStringList{connection(), QStringLiteral("snooze"), at.toString(Qt::ISODate),
                    QString::number(minutes)} +
        subjects);
}

QStringList ReminderPractice::peerSend(const QDateTime& at, int smtpPort) const {
    const QString home = tmp_.path() + QStringLiteral("/peer/");
    QDir().mkpath(home);
    // The peer's own home holds no Config.mdb, hence the explicit path to the practice's.
    return run({connection(), QStringLiteral("send"), at.toString(Qt::ISODate),
                programFolder() + QStringLiteral("Config.mdb"), QString::number(smtpPort)},
               home)
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::unique_ptr<QProcess> ReminderPractice::peerTake(const QDateTime& at, int seconds) const {
    auto process = std::make_unique<QProcess>();
    process->start(peerProgram(), {connection(), QStringLiteral("take"), at.toString(Qt::ISODate),
                                   QString::number(seconds)});
    EXPECT_TRUE(process->waitForStarted(30000));
    // Waits up to 30 times one second for a whole line, and stops early if the peer ends. The line
    // that starts with "taken " shows that the reminders are held before the test goes on.
    for (int i = 0; i < 30 && !process->canReadLine() && process->state() == QProcess::Running; ++i)
        process->waitForReadyRead(1000);
    EXPECT_TRUE(process->readLine().startsWith("taken "))
        << process->readAllStandardError().toStdString();
    // The caller owns the process; destroying the QProcess kills it if it is still running.
    return process;
}

void ReminderPractice::refuseReminderState(int eventId) const {
    // The trigger is stored in the database file, so it binds every connection, this process's
    // included, until it is dropped. ABORT undoes the refused statement. The trigger's name is
    // fixed, so a second call needs acceptReminderState() first.
    sqlite(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON ReminderState WHEN NEW.EventID = "
                          "%1 BEGIN SELECT RAISE(ABORT, 'écriture refusée'); END")
               .arg(eventId));
}

void ReminderPractice::acceptReminderState() const {
    sqlite(QStringLiteral("DROP TRIGGER Refuse"));
}

void ReminderPractice::sqlite(const QString& sql) const {
    QProcess shell;
    // The arguments go as a list, without a command shell, so the SQL needs no quoting. The
    // sqlite3 program must be on the path.
    shell.start(QStringLiteral("sqlite3"), {programFolder() + QStringLiteral("Events.mdb"), sql});
    EXPECT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
}

} // namespace cadrelle::testing
