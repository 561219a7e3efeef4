// The web client's login on an agenda of 20,000 appointments, from the
// connect button of the login form (shown and painted): "Init",
// "config" and "events" against the agenda-server stand-in on loopback, the
// archives decoded, unpacked, checked and put in place, the calendar window
// shown and painted; beside its floor in the same run: the same two archive
// answers decoded, unzipped into a folder and both databases opened, then
// a bare window of the same size painted once. Each side ends with a paint
// that has been waited for.
//
// The two sides take turns, seven rounds each; prints "ratio
// client-login/unpack-open VALUE", the ratio of their medians (goal: at
// most 2).

#include "bench/common/BenchReport.h"
#include "bench/common/PaintWatch.h"
#include "tools/make-demo/DemoPractice.h"

#include "AgendaServerStandIn.h"

#include "platform/activex/UserControl.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/forms/Buttons.h"
#include "platform/jet/Database.h"
#include "platform/settings/ProfileStrings.h"
#include "platform/settings/UserSettings.h"
#include "platform/ui/RecordingUi.h"
#include "webclient/ArchiveBody.h"
#include "webclient/ClientMain.h"
#include "webclient/frmInit.h"
#include "webclient/frmMainClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QSize kSize(1600, 900);
const QString kUser = QStringLiteral("dupont");
const QString kPassword = QStringLiteral("secret");

struct World {
    QTemporaryDir dir;
    QString program;    // CADRELLE_HOME: Agenda.ini, Config.ini, the client's files
    QString serverData; // the server's Config.mdb and Events.mdb
    QString unpacked;   // where the floor unzips
    cadrelle::testing::AgendaServerStandIn server;
    // The bodies of the "config" and "events" answers, as the server sends them.
    std::vector<std::pair<QString, QByteArray>> answers;

    World() {
        program = dir.path() + "/program";
        cadrelle::demo::DemoOptions options;
        options.extraAppointments = 20000;
        const QString error = cadrelle::demo::makeDemoPractice(program, options);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        serverData = dir.path() + "/server/";
        unpacked = dir.path() + "/unpacked/";
        QDir().mkpath(serverData);
        QDir().mkpath(unpacked);
        for (const char* name : {"Config.mdb", "Events.mdb"}) {
            QFile::copy(program + "/Donnees/" + name, serverData + name);
            answers.emplace_back(QString::fromLatin1(name),
                                 cadrelle::testing::AgendaServerStandIn::encodeArchive(
                                     cadrelle::testing::AgendaServerStandIn::zipFiles(
                                         serverData, {QString::fromLatin1(name)})));
        }
        qputenv("CADRELLE_HOME", program.toUtf8());
        cadrelle::settings::setUserSettingsFile(dir.path() + "/user.ini");
        cadrelle::settings::writeProfileString(
            "Cadrelle", "SharedCipherKey", cadrelle::demo::kDemoCipherKey, program + "/Config.ini");
        server.setAccount(kUser, kPassword, cadrelle::demo::kDemoCipherKey);
        server.setDataFolder(serverData);
        server.setCacheArchives(true); // the server's zipping is not the client's work
        server.warmArchives();
    }
};

World& world() {
    static World w;
    return w;
}

cadrelle::ui::RecordingUi* boxes = nullptr; // no box may wait for a click

// The last message box shown, for a start that failed.
QString lastMessage() {
    const auto messages = boxes->messages();
    return messages.empty() ? QStringLiteral("no message") : messages.back().text;
}

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void ClientLogin(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        // The login form shown, painted and filled in: what the user sees
        // before pressing the connect button.
        state.PauseTiming();
        auto program = std::make_unique<cadrelle::webclient::ClientProgram>();
        cadrelle::webclient::frmInit& login = program->login();
        {
            if (!program->Main() || !login.isLoaded())
                qFatal("the web client did not start: %s", qPrintable(lastMessage()));
            cadrelle::bench::PaintWatch shown(login.Text1(3));
            if (!shown.waitForPaint())
                qFatal("the login form was not painted");
        }
        login.Text1(0)->setText("127.0.0.1");
        login.Text1(1)->setText(QString::number(w.server.port()));
        login.Text1(2)->setText(kUser);
        login.Text1(3)->setText(kPassword);
        // The calendar window, watched from the moment it is shown, at the
        // size of the floor's window (without a window manager, "maximized"
        // gives no size).
        std::unique_ptr<cadrelle::bench::PaintWatch> watch;
        QObject::connect(program.get(), &cadrelle::webclient::ClientProgram::calendarShown,
                         program.get(), [&] {
                             cadrelle::webclient::frmMain* window = program->calendarWindow();
                             window->resize(kSize);
                             watch = std::make_unique<cadrelle::bench::PaintWatch>(
                                 window->CalendarControl->activeView());
                         });
        QCoreApplication::processEvents();
        state.ResumeTiming();
        cadrelle::forms::click(login.btn_Connect);
        if (!waitUntil([&] { return watch != nullptr; }))
            qFatal("the login did not end: %s", qPrintable(lastMessage()));
        if (!watch->waitForPaint())
            qFatal("the calendar was not painted");
        state.PauseTiming();
        watch.reset();
        program.reset();
        state.ResumeTiming();
    }
}

// Unzips every entry of the archive held in bytes into folder, with libzip.
void unzipInto(const QByteArray& bytes, const QString& folder) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!za)
        qFatal("the archive does not open");
    const zip_int64_t count = zip_get_num_entries(za, 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* entry = zip_fopen_index(za, zip_uint64_t(i), 0);
        QFile out(folder + QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0)));
        if (!entry || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("the archive does not unzip");
        zip_int64_t n;
        while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
            out.write(buffer.constData(), n);
        zip_fclose(entry);
    }
    zip_discard(za);
}

void UnpackOpen(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        std::vector<cadrelle::jet::Database> open;
        for (const auto& [name, body] : w.answers) {
            const auto archive = cadrelle::webclient::decodeArchiveBody(body);
            if (!archive)
                qFatal("the answer does not decode");
            unzipInto(*archive, w.unpacked);
            open.push_back(cadrelle::jet::Database::open(w.unpacked + name));
        }
        auto window = std::make_unique<QWidget>();
        window->resize(kSize);
        auto watch = std::make_unique<cadrelle::bench::PaintWatch>(window.get());
        window->show();
        if (!watch->waitForPaint())
            qFatal("the window was not painted");
        state.PauseTiming();
        open.clear();
        watch.reset();
        window.reset();
        state.ResumeTiming();
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

BENCHMARK(ClientLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(UnpackOpen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Europe/Paris");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("DISPLAY") ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    cadrelle::ui::RecordingUi recording;
    boxes = &recording;
    benchmark::Initialize(&argc, argv);
    world();
    // The two sides take turns for a few rounds, so that a machine whose
    // load changes during the run weighs on both alike; the ratio is that
    // of their medians.
    cadrelle::bench::BenchReport report;
    std::vector<double> login;
    std::vector<double> floor;
    for (int round = 0; round < 7; ++round) {
        benchmark::RunSpecifiedBenchmarks(&report, "^ClientLogin$");
        benchmark::RunSpecifiedBenchmarks(&report, "^UnpackOpen$");
        const auto measured = report.perIteration("ClientLogin");
        const auto bare = report.perIteration("UnpackOpen");
        if (measured && bare) {
            login.push_back(*measured);
            floor.push_back(*bare);
        }
    }
    if (!login.empty())
        cadrelle::bench::printRatio("client-login/unpack-open", median(login) / median(floor), 2);
    return 0;
}
