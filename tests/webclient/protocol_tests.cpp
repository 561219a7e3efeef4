// The plain parts of the web client's protocol: archive bodies, the answer
// storing with its safe unpacking, the "ALL" recordset read from XML and
// copied into Event by position, the rules text, addresses.
#include "ClientFixture.h"

#include "databases/modCreerBaseConfig.h"
#include "foundation/ConfigStore.h"
#include "platform/jet/Database.h"
#include "webclient/AppointmentTable.h"
#include "webclient/ArchiveBody.h"
#include "webclient/ExportRegles.h"
#include "webclient/ModZip.h"
#include "webclient/RecordsetXml.h"
#include "webclient/ServerProtocol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace cadrelle::webclient;
using cadrelle::testing::AgendaServerStandIn;
using cadrelle::testing::ClientWorld;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;
namespace jet = cadrelle::jet;

// --- archive bodies ----------------------------------------------------------

TEST(ArchiveBody, EveryByteValueRoundTrips) {
    // The input holds the 256 byte values in rising order, so byte b sits at index b and its
    // encoded pair at offset 2 * b. The checks below rely on that.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QByteArray body = encodeArchiveBody(all);
    ASSERT_EQ(body.size(), 512);
    // Each byte becomes one Windows-1252 character stored as two bytes, low byte first. U+20AC is
    // therefore AC 20, and the letter A (0x41) is 41 00. The explicit lengths matter: without them
    // a literal would end at its first zero byte.
    EXPECT_EQ(body.mid(2 * 0x80, 2), QByteArray("\xAC\x20", 2)); // 0x80 is the euro sign
    EXPECT_EQ(body.mid(2 * 0x41, 2), QByteArray("A\0", 2));
    // The server's own encoding (the stand-in's) gives the same body.
    EXPECT_EQ(AgendaServerStandIn::encodeArchive(all), body);
    // The way back must also cover the five values Windows-1252 leaves undefined (81, 8D, 8F, 90
    // and 9D). An archive can contain any byte, and losing one would damage it.
    const auto back = decodeArchiveBody(body);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

// A body is refused as a whole if it has half a character or a character that no byte encodes to.
// Guessing a byte instead would hand a damaged archive to the unpacking.
TEST(ArchiveBody, CorruptBodiesAreRefused) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    // Pairs are read low byte first: 80 00 is U+0080, while the byte 0x80 travels as U+20AC; 00 01
    // is U+0100 and FE FF is U+FFFE. The first body has five bytes, so its last character lacks
    // its high half.
    const Case cases[] = {
        {"odd length", QByteArray("P\0K\0\x03", 5)},
        {"U+0080 is no Windows-1252 character", QByteArray("P\0\x80\0", 4)},
        {"U+0100", QByteArray("\x00\x01", 2)},
        {"U+FFFE", QByteArray("\xFE\xFF", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(decodeArchiveBody(c.body, &why).has_value());
        EXPECT_TRUE(why.contains(QStringLiteral("endommagée")));
    }
}

// --- archive answers -----------------------------------------------------------

TEST(ArchiveAnswer, TheConfigurationArchiveReplacesConfigMdbAndNothingElse) {
    ClientWorld world;
    // The wanted entry is spelled in lower case, so it must be matched to Config.mdb without
    // regard to case. The second entry's name climbs out of the target folder, and the third is
    // harmless but not asked for.
    const QByteArray zip = AgendaServerStandIn::zipContents(
        {{QStringLiteral("config.mdb"), readBytes(world.serverData() + "Config.mdb")},
         {QStringLiteral("../escape.mdb"), "x"},
         {QStringLiteral("Lisez-moi.txt"), "texte"}});
    // An empty string means success; otherwise the returned text is the reason for the failure.
    EXPECT_EQ(StoreArchiveAnswer(QStringLiteral("Config.zip"), encodeArchiveBody(zip),
                                 QStringLiteral("Config.mdb")),
              QString());
    // The full listing is compared, so an unpacked Lisez-moi.txt or a leftover working file would
    // also fail here. The database appears under the requested spelling, not the archive's.
    EXPECT_EQ(world.clientFiles(), (QStringList{"Config.ini", "Config.mdb", "Config.zip"}));
    EXPECT_EQ(readBytes(world.clientFolder() + "Config.mdb"),
              readBytes(world.serverData() + "Config.mdb"));
    // The archive is kept in its decoded form, not as the body with two bytes per character that
    // came from the server.
    EXPECT_EQ(readBytes(world.clientFolder() + "Config.zip"), zip);
    EXPECT_FALSE(QFile::exists(world.tempPath(QStringLiteral("escape.mdb"))));
}

TEST(ArchiveAnswer, FailuresKeepTheOldFiles) {
    struct Case {
        const char* name;
        QByteArray body;
    };
    const QByteArray notADatabase =
        AgendaServerStandIn::zipContents({{QStringLiteral("Events.mdb"), "not a database"}});
    // The bodies go wrong at successive depths: three bytes cannot be decoded, the next decodes
    // but is no zip, the next unpacks to something that is no database, and the last is a valid
    // zip without the wanted entry.
    const Case cases[] = {
        {"corrupt body", QByteArray("PK\0", 3)},
        {"not an archive", encodeArchiveBody("this is no zip archive")},
        {"not a database", encodeArchiveBody(notADatabase)},
        {"the archive lacks Events.mdb",
         encodeArchiveBody(AgendaServerStandIn::zipContents({{QStringLiteral("x.txt"), "x"}}))},
    };
    ClientWorld world;
    world.copyServerDataToClient();
    // A database of the program, but the settings, under the name Events.mdb.
    const Case configAsEvents{
        "a database without table Event",
        encodeArchiveBody(AgendaServerStandIn::zipContents(
            {{QStringLiteral("Events.mdb"), readBytes(world.serverData() + "Config.mdb")}}))};
    // Taken once, before the loop. The cases share one client folder, so a case that altered
    // Events.mdb would make the following ones fail too.
    const QByteArray oldEvents = readBytes(world.clientFolder() + "Events.mdb");
    // The array is copied into a list so that the last case can join it; that case needs the
    // server's Config.mdb and so can only be built once the world exists.
    QList<Case> all(std::begin(cases), std::end(cases));
    all.append(configAsEvents);
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const QString why =
            StoreArchiveAnswer(QStringLiteral("Events.zip"), c.body, QStringLiteral("Events.mdb"));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(readBytes(world.clientFolder() + "Events.mdb"), oldEvents);
        for (const QString& f : world.clientFiles())
            EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString(); // no temporary file left
    }
}

// --- the "ALL" answer ------------------------------------------------------------

namespace {

// The sample is irregular on purpose. Titre is declared before Numero though its rs:number is 2,
// booleans are written both as words and as 0 or -1, Lieu is missing from the first row and Corps
// from the second, and the second row sits inside rs:insert.
const char* const kRecordset = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
  xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
  xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
  <s:ElementType name='row' content='eltOnly' rs:updatable='true'>
    <s:AttributeType name='Titre' rs:number='2' rs:nullable='true'>
      <s:datatype dt:type='string' dt:maxLength='255'/>
    </s:AttributeType>
    <s:AttributeType name='Numero' rs:number='1'>
      <s:datatype dt:type='int' dt:maxLength='4' rs:fixedlength='true'/>
    </s:AttributeType>
    <s:AttributeType name='Lieu' rs:number='3' rs:nullable='true'>
      <s:datatype dt:type='string' dt:maxLength='255'/>
    </s:AttributeType>
    <s:AttributeType name='Corps' rs:number='4' rs:nullable='true'>
      <s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/>
    </s:AttributeType>
    <s:AttributeType name='Vu' rs:number='5'>
      <s:datatype dt:type='boolean' dt:maxLength='2'/>
    </s:AttributeType>
    <s:AttributeType name='Prive' rs:number='6'>
      <s:datatype dt:type='boolean' dt:maxLength='2'/>
    </s:AttributeType>
    <s:AttributeType name='Etiquette' rs:number='7'>
      <s:datatype dt:type='i2' dt:maxLength='2'/>
    </s:AttributeType>
    <s:AttributeType name='Presence' rs:number='8'>
      <s:datatype dt:type='i2'/>
    </s:AttributeType>
    <s:AttributeType name='Importance' rs:number='9'>
      <s:datatype dt:type='i2'/>
    </s:AttributeType>
    <s:AttributeType name='Debut' rs:number='10'>
      <s:datatype dt:type='dateTime' dt:maxLength='16'/>
    </s:AttributeType>
    <s:AttributeType name='Fin' rs:number='11'>
      <s:datatype dt:type='dateTime' dt:maxLength='16'/>
    </s:AttributeType>
    <s:extends type='rs:rowbase'/>
  </s:ElementType>
</s:Schema>
<rs:data>
  <z:row Numero='41' Titre='LEFÈVRE Anne &amp; fils' Corps='Lefèvre§Anne§' Vu='True' Prive='0'
    Etiquette='8' Presence='1' Importance='1' Debut='2025-03-31T09:00:00' Fin='2025-03-31T09:30:00'/>
  <rs:insert>
    <z:row Numero='42' Titre='Réunion' Lieu='Salle 2' Vu='False' Prive='-1' Etiquette='3'
      Presence='0' Importance='1' Debut='2025-03-30T02:30:00' Fin='2025-03-30T03:30:00'/>
  </rs:insert>
</rs:data>
</xml>)";

} // namespace

TEST(RecordsetXml, ColumnsByNumberTypedValuesAndNull) {
    QString why;
    const auto rs = readPersistedRecordset(QByteArray(kRecordset), &why);
    ASSERT_TRUE(rs.has_value()) << why.toStdString();
    ASSERT_EQ(rs->columns.size(), 11);
    // Columns are ordered by rs:number, not by their place in the schema. Since the values are
    // later copied by position, keeping the schema's order would swap the number and the title.
    EXPECT_EQ(rs->columns[0].name, QStringLiteral("Numero"));
    EXPECT_EQ(rs->columns[1].name, QStringLiteral("Titre"));
    // The schema writes dateTime; the type is held in lower case.
    EXPECT_EQ(rs->columns[9].type, QStringLiteral("datetime"));
    ASSERT_EQ(rs->rows.size(), 2);
    const QVariantList& first = rs->rows[0];
    EXPECT_EQ(first[0], QVariant(qint64(41)));
    // The XML reader has already resolved the entity, so the value holds a plain ampersand.
    EXPECT_EQ(first[1], QVariant(QStringLiteral("LEFÈVRE Anne & fils")));
    EXPECT_FALSE(first[2].isValid()); // missing attribute: Null
    EXPECT_EQ(first[4], QVariant(true));
    // Prive is '0' in the first row and '-1' in the second: zero reads as false and -1 as true,
    // beside the words used for Vu.
    EXPECT_EQ(first[5], QVariant(false));
    EXPECT_EQ(first[9], QVariant(QDateTime(QDate(2025, 3, 31), QTime(9, 0))));
    EXPECT_EQ(rs->rows[1][5], QVariant(true));
    // This is Corps, which the row inside rs:insert leaves out. An absent attribute gives an
    // invalid QVariant, which is distinct from an empty string.
    EXPECT_FALSE(rs->rows[1][3].isValid());
}

// The altered bodies differ from the good sample in one respect each, so a refusal can only come
// from that change.
TEST(RecordsetXml, OtherFormatsAreRefusedWithAReason) {
    const QByteArray good(kRecordset);
    struct Case {
        const char* name;
        QByteArray xml;
    };
    QByteArray unknownColumn = good;
    // The schema declares no column Inconnu, so the value has no position to go to. Skipping it
    // silently would hide that the answer and its schema disagree.
    unknownColumn.replace("Numero='42'", "Numero='42' Inconnu='1'");
    QByteArray badDate = good;
    badDate.replace("2025-03-31T09:00:00", "31/03/2025 09:00");
    QByteArray badBoolean = good;
    badBoolean.replace("Vu='True'", "Vu='Oui'");
    QByteArray pending = good;
    // Both tags are replaced so that the XML stays well formed; the refusal must come from the
    // rs:update element itself, not from a mismatched tag.
    pending.replace("<rs:insert>", "<rs:update>").replace("</rs:insert>", "</rs:update>");
    // In the second case both rows are complete and only the closing tags are missing. Rows read
    // before an error must not count as a result, or a cut connection would pass for a shorter
    // agenda.
    const Case cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"cut before the end of the data", good.left(good.indexOf("</rs:data>"))},
        {"not XML", "PK\x03\x04 binary recordset"},
        {"another document", "<html><body>Erreur</body></html>"},
        {"a value for no column", unknownColumn},
        {"a date in another form", badDate},
        {"a boolean word", badBoolean},
        {"pending changes", pending},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(readPersistedRecordset(c.xml, &why).has_value());
        // The reasons share one opening, whether the XML is malformed or well formed but of the
        // wrong kind.
        EXPECT_TRUE(why.startsWith(QStringLiteral("La réponse du serveur n'est pas un recordset")))
            << why.toStdString();
    }
}

// The rows must be there beforehand, or the test could not tell replacing from adding. Afterwards
// the subjects are exactly the two of the sample.
TEST(AllAnswer, ReplacesEventByPositionInOneStep) {
    ClientWorld world;
    world.copyServerDataToClient();
    ASSERT_FALSE(world.clientSubjects().isEmpty());
    EXPECT_EQ(ReplaceAppointmentsFromAnswer(QByteArray(kRecordset)), QString());
    EXPECT_EQ(world.clientSubjects(),
              (QStringList{QStringLiteral("LEFÈVRE Anne & fils"), QStringLiteral("Réunion")}));
    // The names read back are those of Event, not those of the answer: Numero arrives in EventID,
    // Lieu in Location and Etiquette in LabelID. Only the position links the two.
    jet::Database db = jet::Database::open(world.clientFolder() + "Events.mdb");
    jet::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Event ORDER BY EventID"),
                                         jet::RecordsetType::Snapshot);
    EXPECT_EQ(rs.value(QStringLiteral("EventID")).toInt(), 41);
    EXPECT_FALSE(rs.value(QStringLiteral("Location")).isValid());
    EXPECT_EQ(rs.value(QStringLiteral("Body")).toString(), QStringLiteral("Lefèvre§Anne§"));
    EXPECT_EQ(rs.value(QStringLiteral("IsMeeting")).toBool(), true);
    EXPECT_EQ(rs.value(QStringLiteral("LabelID")).toInt(), 8);
    EXPECT_EQ(rs.value(QStringLiteral("StartDateTime")).toDateTime(),
              QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("IsPrivate")).toBool(), true);
    // 02:30 on the day clocks go forward is kept as written.
    EXPECT_EQ(rs.value(QStringLiteral("StartDateTime")).toDateTime().time(), QTime(2, 30));
    // The answer carries eleven columns and none of them fills CreationTime, so it stays Null.
    EXPECT_FALSE(rs.value(QStringLiteral("CreationTime")).isValid());
}

TEST(AllAnswer, AnAnswerThatFailsLeavesTheOldRows) {
    ClientWorld world;
    world.copyServerDataToClient();
    const QStringList before = world.clientSubjects();
    // The second row's key is the first one's: the table refuses it after
    // the old rows were deleted and the first one added.
    QByteArray duplicateKey(kRecordset);
    duplicateKey.replace("Numero='42'", "Numero='41'");
    // The two bodies fail at different stages. The one cut to 1500 bytes cannot be read as a
    // recordset, while the duplicate key fails in the middle of writing, so the deletion and the
    // first insertion must be undone together.
    for (const QByteArray& body : {QByteArray(kRecordset).left(1500), duplicateKey}) {
        EXPECT_FALSE(ReplaceAppointmentsFromAnswer(body).isEmpty());
        EXPECT_EQ(world.clientSubjects(), before);
    }
}

// --- the rules text ----------------------------------------------------------------

namespace {

// Opens a fresh settings database for one test and closes it again. ConfigDatabase() is reached
// through a free function rather than an object, so only one of these should live at a time.
struct RulesDatabase {
    TempFolder tmp;
    RulesDatabase() {
        cadrelle::databases::CreateConfigDatabase(tmp.path() + QStringLiteral("/"));
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(
            cadrelle::foundation::OpenConfigDatabase(tmp.file(QStringLiteral("Config.mdb"))));
    }
    // The destructor's body runs before the members are destroyed, so the database is closed
    // before tmp goes.
    ~RulesDatabase() { cadrelle::foundation::CloseConfigDatabase(); }
    // The values are SQL literals in the order of the column list. The rule's own number is not in
    // that list; the table assigns it, which is why the exported lines begin with 1 and 2.
    void add(const QString& values) {
        cadrelle::foundation::ConfigDatabase().execute(
            QStringLiteral("INSERT INTO Regles (DateDebut, DateFin, HeureDebut, HeureFin, "
                           "JourNumero, Jour, Semaine, PraticienNumero, Praticien, TypeRV, "
                           "TypeText, TypeColor) VALUES (") +
            values + QStringLiteral(")"));
    }
    // The file name is taken by value, so callers may omit it or pass a const string while
    // ExportReglesText still receives a named variable.
    cadrelle::webclient::RulesText text(QString file = {}) { return ExportReglesText(file); }
};

} // namespace

TEST(ExportReglesText, ByteExact) {
    RulesDatabase db;
    // A table without rules is a success with an empty text. Only ok tells this apart from a
    // failure, whose text is empty as well.
    RulesText empty = db.text();
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, QString());

    db.add(QStringLiteral("#2024/09/01#, #2025/06/30#, #08:30:00#, #12:00:00#, 2, 'Lundi', 3, 1, "
                          "'Docteur Lefèvre', 0, 'Consultation', 16744576"));
    // The practitioner's name is Null here. It must still take up its field, giving two tabs in a
    // row after the 2, or the later fields would shift by one.
    db.add(QStringLiteral("#2024/09/01#, #2025/06/30#, #14:00:00#, #18:45:00#, 6, 'Vendredi', 1, "
                          "2, Null, 5, 'Urgence', 255"));
    const QString file = db.tmp.file(QStringLiteral("regles.txt"));
    const RulesText two = db.text(file);
    ASSERT_TRUE(two.ok) << two.error.toStdString();
    // A line holds thirteen fields, each followed by a tab, the last one included, and ends with
    // CR LF. Dates are written day first, so #2024/09/01# becomes 01/09/2024.
    const QString expected =
        QStringLiteral("1\t01/09/2024\t30/06/2025\t08:30:00\t12:00:00\t2\tLundi\t3\t1\tDocteur "
                       "Lefèvre\t0\tConsultation\t16744576\t\r\n"
                       "2\t01/09/2024\t30/06/2025\t14:00:00\t18:45:00\t6\tVendredi\t1\t2\t\t5\t"
                       "Urgence\t255\t\r\n");
    EXPECT_EQ(two.text, expected);
    // Latin-1 serves for the comparison because it agrees with Windows-1252 on the characters used
    // here; the two differ only from 0x80 to 0x9F.
    EXPECT_EQ(readBytes(file), expected.toLatin1()); // Windows-1252: è is one byte
}

// Tabs separate the fields and line breaks the rules, so such a character inside a value would
// shift the fields or split the rule for whoever reads the text.
TEST(ExportReglesText, AValueWithATabOrALineBreakIsRefusedNamingTheRule) {
    for (const char* value : {"Dr\tMartin", "Dr\r\nMartin", "Dr\nMartin"}) {
        // A new database for each value restarts the numbering, so the rule under test has number
        // 2 each time.
        RulesDatabase db;
        db.add(QStringLiteral("#2024/09/01#, #2025/06/30#, #08:30:00#, #12:00:00#, 2, 'Lundi', 3, "
                              "1, 'Docteur', 0, 'Consultation', 1"));
        // The first rule was added only to use up number 1. With it deleted, the remaining rule is
        // first in the table but numbered 2, which shows that the message gives the stored number
        // and not the position.
        cadrelle::foundation::ConfigDatabase().execute(QStringLiteral("DELETE FROM Regles"));
        jet::Statement insert = cadrelle::foundation::ConfigDatabase().prepare(
            QStringLiteral("INSERT INTO Regles (JourNumero, Praticien) VALUES (3, ?)"));
        // The value is bound rather than written into the SQL, so the tab or line break reaches
        // the table as it is.
        insert.bind(1, QString::fromLatin1(value));
        insert.step();
        const RulesText t = db.text();
        EXPECT_FALSE(t.ok);
        // No partial text comes back with the error, so a caller cannot send half the rules by
        // mistake.
        EXPECT_TRUE(t.text.isEmpty());
        EXPECT_TRUE(t.error.contains(QStringLiteral("règle n° 2"))) << t.error.toStdString();
        EXPECT_TRUE(t.error.contains(QStringLiteral("Praticien")));
    }
}

TEST(ExportReglesText, NoDatabaseNoText) {
    // Makes sure that no settings database is open, whatever ran before. The result must be a
    // failure with a reason, unlike the empty success of an open database without rules.
    cadrelle::foundation::CloseConfigDatabase();
    QString noFile;
    const RulesText t = ExportReglesText(noFile);
    EXPECT_FALSE(t.ok);
    EXPECT_FALSE(t.error.isEmpty());
}

// --- addresses -------------------------------------------------------------------------

TEST(ServerAddress, TheTemplateAndTheChecks) {
    EXPECT_EQ(commandUrl(QStringLiteral("agenda.cabinet"), QStringLiteral("32880"),
                         QStringLiteral("EVENTSREFRESH")),
              QStringLiteral("http://agenda.cabinet:32880/EVENTSREFRESH"));
    EXPECT_EQ(checkServerAddress(QStringLiteral("agenda.cabinet"), QStringLiteral("32880")),
              QString());
    EXPECT_EQ(checkServerAddress(QStringLiteral("192.168.1.20"), QStringLiteral("80")), QString());
    for (const auto& [server, port] :
         std::initializer_list<std::pair<const char*, const char*>>{{"", "32880"},
                                                                    {"   ", "32880"},
                                                                    {"agenda", ""},
                                                                    {"agenda", "port"},
                                                                    {"agenda", "0"},
                                                                    {"agenda", "70000"},
                                                                    {"agenda", "80/x"},
                                                                    {"agenda/chemin", "80"},
                                                                    {"agenda serveur", "80"},
                                                                    {"user@agenda", "80"}}) {
        SCOPED_TRACE(std::string(server) + ":" + port);
        EXPECT_FALSE(
            checkServerAddress(QString::fromLatin1(server), QString::fromLatin1(port)).isEmpty());
    }
}
