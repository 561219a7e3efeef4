/*
 * Builds a complete sample installation in one run: folders, settings, booking rules, patients and
 * appointments. makeDemoPractice drives it in a fixed order: create both databases, write
 * Agenda.ini, fill the open configuration database, then create the event store and fill it. The
 * constant tables at the top feed several steps, so that patient numbers, doctor names and type
 * indexes agree across the databases. Contents follow from counters and modulo arithmetic, so the
 * same date and options give the same bookings. Failures come back as text, and an empty string
 * means success.
 */
#include "DemoPractice.h"

#include "databases/modCreerBaseConfig.h"
#include "databases/modCreerBasePatients.h"
#include "foundation/ConfigStore.h"
#include "foundation/EnCryptX.h"
#include "foundation/IniFiles.h"
#include "foundation/modAPI.h"
#include "mainwindow/AppointmentMirror.h"
#include "platform/calendar/model/CalendarEvent.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/store/StoreBackend.h"
#include "platform/jet/Database.h"
#include "platform/jet/Statement.h"
#include "platform/text/VbColor.h"
#include "platform/text/VbValues.h"

#include <QDir>

#include <exception>

namespace cadrelle::demo {

namespace {

const QString kAgenda = QStringLiteral("Cabinet Demo");
const QString kDoctor1 = QStringLiteral("Dr Martin");
const QString kDoctor2 = QStringLiteral("Dr Lefèvre");

struct TypeSetting {
    const char* name;
    std::uint32_t colour1, colour2;
};
// The position matters twice: Rule::type holds the index from 0, while writeSettings numbers the
// sections from 1. Pédiatrie is thus type 2 in the rules and section RDVType3. The rules take
// colour1 for doctor 1 and colour2 for doctor 2.
const TypeSetting kTypes[7] = {
    {"Consultation", text::vbRgb(255, 244, 176), text::vbRgb(190, 225, 255)},
    {"Visite", text::vbRgb(255, 214, 153), text::vbRgb(160, 200, 255)},
    {"Pédiatrie", text::vbRgb(255, 204, 229), text::vbRgb(204, 229, 204)},
    {"HAD", text::vbRgb(224, 224, 224), text::vbRgb(224, 224, 224)},
    {"Réservé", text::vbRgb(200, 200, 200), text::vbRgb(200, 200, 200)},
    {"Urgence", text::vbRgb(255, 150, 150), text::vbRgb(255, 150, 150)},
    {"Pause", text::vbRgb(255, 255, 255), text::vbRgb(255, 255, 255)},
};

// The digits are not padded to a fixed width: 255 becomes &HFF and 0 becomes &H0.
QString hex(std::uint32_t colour) {
    return QStringLiteral("&H") + QString::number(colour, 16).toUpper();
}

// Writes to the configuration database that makeDemoPractice has opened, so it must run between
// the open and the close there.
void writeSettings() {
    using foundation::WriteConfigValue;
    for (int i = 0; i < 7; ++i) {
        const QString s = QStringLiteral("RDVType%1").arg(i + 1);
        WriteConfigValue(s, QStringLiteral("Type"), QString::fromUtf8(kTypes[i].name));
        WriteConfigValue(s, QStringLiteral("Couleur1"), hex(kTypes[i].colour1));
        WriteConfigValue(s, QStringLiteral("Couleur2"), hex(kTypes[i].colour2));
    }
    WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Debut"),
                     QStringLiteral("08:00:00"));
    WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Fin"),
                     QStringLiteral("19:00:00"));
    WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseDebut"),
                     QStringLiteral("12:00:00"));
    WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseFin"),
                     QStringLiteral("14:00:00"));
    WriteConfigValue(QStringLiteral("RDV"), QStringLiteral("Duree"), QStringLiteral("20"));
    // The names the rules give, for the tickets and reminder mails.
    WriteConfigValue(QStringLiteral("Praticien1"), QStringLiteral("Nom"), kDoctor1);
    WriteConfigValue(QStringLiteral("Praticien2"), QStringLiteral("Nom"), kDoctor2);
}

// One row of Regles. type is an index from 0 into kTypes and doctor is 1 or 2. The current rules
// end one second before the hour, so a morning ending at 11:59:59 does not reach 12:00.
struct Rule {
    QDate from, to;
    QTime start, end;
    int day;  // 1 Sunday .. 7 Saturday
    int week; // 1 odd, 2 even, 3 every
    int doctor;
    int type;
    std::uint32_t colour;
};

// Inserts all rules in one transaction, with a single prepared statement that is bound, stepped
// and reset for each row.
void insertRules(const QList<Rule>& rules) {
    jet::Database& db = foundation::ConfigDatabase();
    // The empty first entry lets the day numbers 1 to 7 index the array directly, so 4 gives
    // Mercredi.
    const char* const days[] = {"",         "Dimanche", "Lundi",    "Mardi",
                                "Mercredi", "Jeudi",    "Vendredi", "Samedi"};
    db.beginTrans();
    jet::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, JourNumero, Jour, Semaine, "
        "PraticienNumero, Praticien, TypeRV, TypeText, TypeColor) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Rule& r : rules) {
        st.bind(1, r.from);
        st.bind(2, r.to);
        st.bind(3, r.start);
        st.bind(4, r.end);
        st.bind(5, r.day);
        st.bind(6, QString::fromUtf8(days[r.day]));
        st.bind(7, r.week);
        st.bind(8, r.doctor);
        st.bind(9, r.doctor == 1 ? kDoctor1 : kDoctor2);
        st.bind(10, r.type);
        st.bind(11, QString::fromUtf8(kTypes[r.type].name));
        st.bind(12, static_cast<qint64>(r.colour));
        st.step();
        st.reset();
    }
    db.commitTrans();
}

// With extra at 0 the list has 13 rules: ten for Monday to Friday, two for Saturday and one for
// Wednesday. The Wednesday rule overlaps the second doctor's ordinary afternoon and is appended
// after it.
QList<Rule> practiceRules(int extra) {
    const QDate from(2000, 1, 1), to(2099, 12, 31);
    QList<Rule> rules;
    // Older, colourless rules first: the practice's history.
    for (int i = 0; i < extra; ++i) {
        // Each extra rule covers its own week, and the modulo terms keep the values in range:
        // start hours 8 to 17, days 2 to 6, doctors 1 and 2, types 0 to 6. For i = 3 the week
        // starts 21 days after the first, on day 5 from 11:00 to 12:00, for doctor 2 with type 3.
        const QDate start = QDate(1990, 1, 1).addDays(i * 7);
        rules.append({start, start.addDays(6), QTime(8 + i % 10, 0), QTime(9 + i % 10, 0),
                      2 + i % 5, 3, 1 + i % 2, i % 7, 0});
    }
    for (int day = 2; day <= 6; ++day) {
        rules.append({from, to, QTime(8, 0), QTime(11, 59, 59), day, 3, 1, 0, kTypes[0].colour1});
        rules.append({from, to, QTime(14, 0), QTime(18, 59, 59), day, 3, 2, 0, kTypes[0].colour2});
    }
    // Saturday mornings: Dr Martin in odd weeks, Dr Lefèvre in even weeks.
    rules.append({from, to, QTime(9, 0), QTime(11, 59, 59), 7, 1, 1, 0, kTypes[0].colour1});
    rules.append({from, to, QTime(9, 0), QTime(11, 59, 59), 7, 2, 2, 0, kTypes[0].colour2});
    // Wednesday afternoon is for children.
    rules.append({from, to, QTime(14, 0), QTime(16, 59, 59), 4, 3, 2, 2, kTypes[2].colour2});
    return rules;
}

// The practice's patients; patient i of the list has number i + 1.
struct Patient {
    const char* last;
    const char* first;
    const char* birth;
    const char* mobile;
    bool man;
};
// The birth date is text with the day first, and it must parse, because writePatients dereferences
// what parseDate returns. The mobile may be empty.
const Patient kPatients[] = {
    {"DUPONT", "Jeanne", "12/03/1971", "0612345678", false},
    {"MARTIN", "Louis", "02/09/2017", "", true},
    {"BERNARD", "Chloé", "21/07/1994", "0698765432", false},
    {"PETIT", "Hugo", "30/11/1983", "", true},
    {"LEROY", "Marcel", "08/01/1939", "0145678912", true},
    {"MOREAU", "Inès", "14/05/2022", "", false},
    {"GARCIA", "Paul", "17/10/1958", "0687654321", true},
    {"ROUX", "Emma", "03/04/2000", "", false},
    {"FOURNIER", "Léa", "25/12/2013", "0611223344", false},
    {"LAMBERT", "Jules", "09/06/1954", "", true},
    {"FAURE", "Manon", "19/02/2006", "0655443322", false},
    {"BLANC", "Nathan", "11/08/1988", "", true},
};
const QString kStreet = QStringLiteral("1 rue de la Gare");
const QString kPostCode = QStringLiteral("69001");
const QString kTown = QStringLiteral("Lyon");

// The patients' files, numbered 1 to 12 in one write, as the identity form
// saves them: the file's counter then stands at 12 and the next new patient
// gets number 13.
void writePatients(const QString& patientsFile) {
    jet::Database db = jet::Database::open(patientsFile);
    db.beginTrans();
    jet::Recordset rs = db.openRecordset(QStringLiteral("Signaletiques"));
    for (std::size_t i = 0; i < std::size(kPatients); ++i) {
        const Patient& p = kPatients[i];
        rs.addNew();
        rs.setValue(QStringLiteral("Nom"), QString::fromUtf8(p.last));
        rs.setValue(QStringLiteral("Prenom"), QString::fromUtf8(p.first));
        rs.setValue(QStringLiteral("Date de Naissance"),
                    *text::parseDate(QString::fromUtf8(p.birth)));
        rs.setValue(QStringLiteral("Sexe"), p.man);
        rs.setValue(QStringLiteral("Adresse1"), kStreet);
        rs.setValue(QStringLiteral("Code Postal"), kPostCode);
        rs.setValue(QStringLiteral("Ville"), kTown);
        rs.setValue(QStringLiteral("Telephone2"), QString::fromUtf8(p.mobile));
        rs.setValue(QStringLiteral("Numero"), static_cast<int>(i + 1));
        rs.setValue(QStringLiteral("Base"), QStringLiteral("Agenda"));
        rs.update();
    }
    rs.close();
    db.commitTrans();
    db.close();
}
const char* const kReasons[] = {"Renouvellement", "Vaccin",  "Suivi",
                                "Certificat",     "Tension", "Résultats",
                                "Douleur dos",    "Fièvre",  ""};

// The 14 fields are positional, so the empty ones must stay, and each is followed by a separator,
// the last one too. Counted from 0, the mobile is field 4 and the patient number field 11. Field
// 12 pads the number to eight digits: patient 7 gives Agenda00000007.
QString bodyOf(const Patient& p, int number, const QDateTime& taken) {
    const QStringList fields = {QString::fromUtf8(p.last),
                                QString::fromUtf8(p.first),
                                QString::fromUtf8(p.birth),
                                QString(),
                                QString::fromUtf8(p.mobile),
                                kStreet,
                                QString(),
                                kPostCode,
                                kTown,
                                QString(),
                                text::formatDateTime(taken),
                                QString::number(number),
                                QStringLiteral("Agenda") +
                                    QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')),
                                QString()};
    QString body;
    for (const QString& f : fields)
        body += f + QStringLiteral("§");
    return body;
}

// Derives the details from the counter n, which must be 0 or more, and returns an event that the
// caller still has to store. For n = 14 and doctor 1 it takes patient index 2 with number 3,
// reason index 5, label 1, busy status 0 and no meeting. The number must stay list position plus
// one, as writePatients stores it.
calendar::CalendarEventPtr appointment(calendar::CalendarDataProvider& provider, int n,
                                       const QDateTime& start, int minutes, int doctor) {
    const Patient& p = kPatients[n % std::size(kPatients)];
    calendar::CalendarEventPtr e = provider.createEvent();
    e->Subject = QString::fromUtf8(p.last) + QLatin1Char(' ') + QString::fromUtf8(p.first);
    e->Location = QString::fromUtf8(kReasons[n % std::size(kReasons)]);
    e->Body = bodyOf(p, 1 + n % static_cast<int>(std::size(kPatients)), start.addDays(-7));
    e->StartDateTime = start;
    e->EndDateTime = start.addSecs(minutes * 60);
    // Each doctor has a block of eight labels: doctor 1 gets 0 or 1 here, doctor 2 gets 8 or 9.
    e->LabelID = (doctor - 1) * 8 + (n % 5 == 4 ? 1 : 0);
    e->BusyStatus = n % 3 == 0 ? 1 : 0;
    e->IsMeeting = n % 4 == 0;
    return e;
}

// An empty string means success to the caller of makeDemoPractice, so a failure without a reason
// is given a text here.
QString fail(const QString& why) {
    return why.isEmpty() ? QStringLiteral("échec") : why;
}

} // namespace

QString demoCommandLine(int agendaNumber) {
    foundation::EnCryptX cipher;
    return cipher.EncryptString(QString::number(agendaNumber), kDemoCipherKey, true);
}

QString makeDemoPractice(const QString& programFolder, const DemoOptions& options) {
    // root, data and patients all end with a slash, so file names are appended directly. Being
    // absolute, the paths in Agenda.ini do not depend on the working directory.
    const QString root = QDir(programFolder).absolutePath() + QLatin1Char('/');
    const QString data = root + QStringLiteral("Donnees/");
    const QString patients = root + QStringLiteral("Patients/");
    for (const QString& f : {root, data, patients, root + QStringLiteral("Journal/")})
        if (!QDir().mkpath(f))
            return QStringLiteral("Dossier impossible à créer : ") + f;

    if (databases::CreateConfigDatabase(data).outcome !=
        databases::CreationResult::Outcome::Created)
        return QStringLiteral("Config.mdb existe déjà ou ne peut pas être créé dans ") + data;
    QString patientFolder = patients;
    if (!databases::CreatePatientsDatabase(patientFolder).createdNow())
        return QStringLiteral("patients.mdb existe déjà ou ne peut pas être créé dans ") + patients;
    // Agenda.ini only once the databases are new: an existing agenda is left alone.
    const QString ini = root + QStringLiteral("Agenda.ini");
    foundation::WriteIniValue(QStringLiteral("Cadrelle"), QStringLiteral("SharedCipherKey"),
                              kDemoCipherKey, ini);
    foundation::WriteIniValue(QStringLiteral("Agenda1"), QStringLiteral("PathDB1"), data, ini);
    foundation::WriteIniValue(QStringLiteral("Agenda1"), QStringLiteral("AgendaName1"), kAgenda,
                              ini);
    foundation::WriteIniValue(QStringLiteral("Base"), QStringLiteral("BasePatientAG"), patients,
                              ini);
    foundation::WriteIniValue(QStringLiteral("Sauvegarge"), QStringLiteral("CheminLog"),
                              root + QStringLiteral("Journal/"), ini);
    foundation::WriteIniValue(kAgenda, QStringLiteral("RemindersManEnabled"),
                              QStringLiteral("Faux"), ini);
    foundation::WriteIniValue(kAgenda, QStringLiteral("PrinterFormat"), QStringLiteral("A4"), ini);

    if (!foundation::OpenConfigDatabase(data + QStringLiteral("Config.mdb")))
        return QStringLiteral("Config.mdb ne s'ouvre pas");
    // Both calls work on the open configuration database, so it is closed on the exception path as
    // well as on the normal one.
    try {
        writeSettings();
        insertRules(practiceRules(options.extraRules));
    } catch (const std::exception& e) {
        foundation::CloseConfigDatabase();
        return fail(QString::fromUtf8(e.what()));
    }
    foundation::CloseConfigDatabase();

    calendar::CalendarDataProvider provider;
    provider.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
                                 data + QStringLiteral("Events.mdb';"));
    if (!provider.create())
        return fail(provider.lastError());

    // The week around the day: mornings for Dr Martin, afternoons for Dr Lefèvre.
    const QDate monday = options.around.addDays(1 - options.around.dayOfWeek());
    const QString mirror = mainwindow::patientsDatabasePath(patients);
    try {
        writePatients(mirror);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // The counter runs on through both inner loops and across the days. It also advances on
    // skipped slots, because continue still reaches ++n, so the patients do not start over each
    // day.
    int n = 0;
    // Day 0 is a Monday: dayOfWeek counts Monday as 1, so a Thursday goes back 3 days and a Sunday
    // 6. Day 5, Saturday, has four morning slots and no afternoon.
    for (int d = 0; d < 6; ++d) {
        const QDate day = monday.addDays(d);
        const int morning = d == 5 ? 4 : 6;
        for (int i = 0; i < morning; ++i, ++n) {
            // For n = 4 the term is 28 % 5 = 3, which leaves the fifth slot of Monday, 10:00,
            // free.
            if ((n * 7) % 5 == 3)
                continue; // a free slot now and then
            const QDateTime at(day, QTime(8 + (d == 5 ? 1 : 0), 0).addSecs(i * 30 * 60));
            auto e = appointment(provider, n, at, 20, 1);
            if (!provider.addEvent(e))
                return fail(provider.lastError());
            // The mirror row follows only once the provider has accepted the event, so a refused
            // appointment leaves none.
            mainwindow::writeMirrorRow(mirror, mainwindow::mirrorRowOf(*e, kDoctor1, at));
        }
        if (d == 5)
            continue;
        for (int i = 0; i < 7; ++i, ++n) {
            // Seven consecutive values of n contain exactly one that meets this test, so each
            // afternoon has one free slot. On Monday n runs from 6 to 12, and n = 10 gives 30 % 7
            // = 2, which frees 16:40.
            if ((n * 3) % 7 == 2)
                continue;
            const QDateTime at(day, QTime(14, 0).addSecs(i * 40 * 60));
            auto e = appointment(provider, n, at, 30, 2);
            if (!provider.addEvent(e))
                return fail(provider.lastError());
            mainwindow::writeMirrorRow(mirror, mainwindow::mirrorRowOf(*e, kDoctor2, at));
        }
    }

    // Bulk history for the benchmarks: one write transaction.
    if (options.extraAppointments > 0) {
        // The bulk goes to the store directly, so that one change encloses all insertions. These
        // appointments get no mirror rows.
        calendar::StoreBackend* store = provider.backend();
        QString error;
        if (!store || !store->beginChange(&error))
            return fail(error);
        const QDate first = options.around.addYears(-2);
        for (int i = 0; i < options.extraAppointments; ++i) {
            // The dates reach about two years to either side of the given day. 37 and 1460 share
            // no factor, so 1460 values of i hit 1460 different days. For i = 40, 1480 % 1460 = 20
            // gives the day 20 after the first, at 8:20 for doctor 1.
            const QDate day = first.addDays((i * 37) % 1460);
            const QDateTime at(day, QTime(8 + i % 10, (i % 3) * 20));
            auto e = appointment(provider, i, at, 20, 1 + i % 2);
            e->CreationTime = e->LastModificationTime = at.addDays(-3);
            if (!store->addEvent(*e, &error)) {
                store->rollbackChange();
                return fail(error);
            }
        }
        if (!store->commitChange(&error))
            return fail(error);
    }
    provider.close();
    return {};
}

} // namespace cadrelle::demo
