// Database files: opening what is not a sound database, atomic creation,
// and reading tables of other files through [;Database=path].Table.

#include "JetFixture.h"

#include "platform/jet/Connection.h"

#include <sqlite3.h>

#include <cstdio>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace cadrelle::jet;
using namespace cadrelle::jet::testing;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;

namespace {

// An open that succeeds also returns Other and leaves the message as it was. The callers expect
// other kinds, so a file wrongly accepted fails their comparison.
ErrorKind openFailure(const QString& path, QString* message) {
    try {
        Database::open(path);
    } catch (const JetError& e) {
        *message = e.message();
        return e.kind();
    }
    return ErrorKind::Other;
}

TEST(JetFiles, FilesThatAreNoDatabaseGiveAClearErrorAndStayUnchanged) {
    TempFolder folder;
    struct Case {
        const char* name;
        QByteArray bytes;
        ErrorKind kind;
    };
    // The signature is 15 characters and replaces 15 bytes from offset 4, so the size stays 256. A
    // Jet signature with nothing but zeros around it is not enough to be taken for an Access file.
    QByteArray access(256, '\0');
    access.replace(4, 15, "Standard Jet DB");
    // The 15 characters and the zero byte make the 16-byte signature of SQLite, and 84 more bytes
    // fill its 100-byte header. The file looks right at its start and has nonsense in the rest.
    QByteArray truncated = "SQLite format 3";
    truncated.append('\0');
    truncated.append(QByteArray(84, '\x7f'));
    const Case cases[] = {
        {"Notes.mdb", "[Agenda1]\r\nPathDB1=/srv\r\n", ErrorKind::NotADatabase},
        {"Empty.mdb", "", ErrorKind::NotADatabase},
        {"Jet.mdb", access, ErrorKind::NotADatabase},
        {"Damaged.mdb", truncated, ErrorKind::NotADatabase},
    };
    for (const Case& c : cases) {
        const QString path = folder.file(c.name);
        writeBytes(path, c.bytes);
        QString message;
        EXPECT_EQ(openFailure(path, &message), c.kind) << c.name << ": " << message.toStdString();
        // The message has to name the file, since a caller may have several databases open.
        EXPECT_TRUE(message.contains(c.name)) << message.toStdString();
        EXPECT_EQ(readBytes(path), c.bytes) << c.name;
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
    QString message;
    // A file that is not there and a folder under the name of a base are CannotOpen; NotADatabase
    // is kept for files that could be read but hold something else.
    EXPECT_EQ(openFailure(folder.file("Missing.mdb"), &message), ErrorKind::CannotOpen);
    EXPECT_TRUE(message.contains("Missing.mdb"));
    EXPECT_FALSE(QFile::exists(folder.file("Missing.mdb")));
    QDir(folder.path()).mkdir("Folder.mdb");
    EXPECT_EQ(openFailure(folder.file("Folder.mdb"), &message), ErrorKind::CannotOpen);
}

TEST(JetFiles, AnUnreadableFileGivesAClearErrorAndStaysUnchanged) {
    TempFolder folder;
    const QString path = folder.file("Config.mdb");
    Database::create(path).close();
    const QByteArray before = readBytes(path);
    // The worker runs under another account and must be able to pass through the folder. Without
    // the execute right for others, the refusal would come from the folder and not from the file.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ExeGroup | QFile::ExeOther);
    // An empty set of permissions takes every right away, the owner's too.
    QFile::setPermissions(path, QFileDevice::Permissions());
    // A separate process without the privileges of an administrator.
    QProcess worker;
    worker.start(cadrelle::testing::binFolder() + "/jet_worker", {"open-as-nobody", path});
    // The exit code and the output mean something only once the worker has ended, so a timeout
    // stops the test here.
    ASSERT_TRUE(worker.waitForFinished(20000));
    const QString out = QString::fromUtf8(worker.readAllStandardOutput()).trimmed();
    EXPECT_EQ(worker.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("error %1 ").arg(int(ErrorKind::CannotOpen))))
        << out.toStdString();
    EXPECT_TRUE(out.contains("Config.mdb")) << out.toStdString();
    // The rights have to come back before the bytes are read: the test itself may be running under
    // an account that they bind.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readBytes(path), before);
}

TEST(JetFiles, CreationIsAtomicAndNeverReplacesAFile) {
    TempFolder folder;
    const QString path = folder.file("patients.mdb");
    bool built = false;
    // Returns true when this call made the file. The builder fills the database before the file
    // appears under its final name, so no one can open it half built.
    EXPECT_TRUE(createDatabaseAtomically(path, {FormatVersion::Version30, ";LANGID=0x0409"},
                                         [&](Database& db) {
                                             EXPECT_FALSE(QFile::exists(path)); // not yet visible
                                             db.createTable(iniTable());
                                             built = true;
                                         }));
    EXPECT_TRUE(built);
    EXPECT_EQ(Database::open(path).formatVersion(), FormatVersion::Version30);
    const QByteArray before = readBytes(path);
    // An existing file gives false, not an error, and the builder is not called.
    EXPECT_FALSE(createDatabaseAtomically(path, {}, [](Database&) { FAIL() << "built again"; }));
    // A name that differs only in case counts as the same file, even on a file system that would
    // allow both.
    EXPECT_FALSE(createDatabaseAtomically(folder.file("Patients.mdb"), {},
                                          [](Database&) { FAIL() << "built again"; }));
    // Opening matches the name without case too, and path() then gives the spelling found on disk,
    // not the one asked for.
    EXPECT_EQ(Database::open(folder.file("PATIENTS.MDB")).path(), path);
    EXPECT_EQ(readBytes(path), before);
    // A builder that fails leaves nothing behind, and its error speaks of
    // the file to be made, never of the temporary one.
    const QString other = folder.file("Other.mdb");
    try {
        // The second createTable meets a table of the same name and throws, so the build fails
        // with work already done in the temporary file.
        createDatabaseAtomically(other, {}, [](Database& db) {
            db.createTable(iniTable());
            db.createTable(iniTable());
        });
        ADD_FAILURE() << "a failed build was reported as done";
    } catch (const JetError& e) {
        EXPECT_TRUE(e.message().startsWith("Other.mdb: ")) << e.message().toStdString();
        EXPECT_FALSE(e.userText().contains(".tmp")) << e.userText().toStdString();
    }
    // Hidden files are listed as well, so a temporary file left under a dot name would be seen.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"patients.mdb"});
    // Plain creation throws on an existing file, where the atomic one returns false.
    EXPECT_THROW(Database::create(path), JetError);
    EXPECT_EQ(readBytes(path), before);
}

TEST(JetFiles, ConnectionsFollowTheSharedFolderPolicy) {
    TempFolder folder;
    const QString path = folder.file("Events.mdb");
    {
        // WAL mode is recorded in the file itself and outlives the connection. The block closes
        // this connection, so that the open below has to find the mode and change it back.
        Database db = Database::create(path);
        // Left in WAL mode by some other program.
        ASSERT_EQ(sqlite3_exec(db.connection()->handle(), "PRAGMA journal_mode = WAL", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    Database db = Database::open(path);
    auto pragma = [&](const char* name) {
        Statement s = db.prepare(QStringLiteral("PRAGMA %1").arg(name));
        EXPECT_TRUE(s.step());
        return s.text(0);
    };
    EXPECT_EQ(pragma("journal_mode"), "delete");
    EXPECT_EQ(pragma("synchronous"), "2"); // FULL
}

bool isFifo(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link that points to a FIFO is not counted as one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Any account of the practice can plant a FIFO in a shared folder. In place
// of a base (opened for writing, or read-only as a linked base is), of a
// linked base named in a query, or of a base's journal, it is refused at
// once, never waited for and never replaced.
TEST(JetFiles, AFifoInPlaceOfABaseIsRefusedWithoutWaiting) {
    TempFolder folder;
    const struct {
        const char* name;
        OpenMode mode;
    } bases[] = {{"Patients.mdb", OpenMode::ReadWrite}, {"patients-lie.mdb", OpenMode::ReadOnly}};
    for (const auto& c : bases) {
        const QString path = folder.file(c.name);
        cadrelle::testing::PlantedFifo fifo(path, 2000);
        try {
            Database::open(path, c.mode);
            ADD_FAILURE() << c.name << ": a FIFO was opened as a base";
        } catch (const JetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::CannotOpen) << e.message().toStdString();
            // The French text gives the short name first and then the full path.
            EXPECT_EQ(e.french(),
                      QString::fromUtf8("%1 ne peut pas être ouvert : %2").arg(c.name, path));
        }
        EXPECT_FALSE(fifo.released()) << c.name << ": the open waited for the FIFO's other end";
        // Being refused is not enough: the FIFO must still be there, neither deleted nor replaced
        // by a regular file.
        EXPECT_TRUE(isFifo(path)) << c.name;
    }

    Database db = Database::create(folder.file("Config.mdb"));
    db.createTable(iniTable());
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('a', 'b', 'c')");
    {
        const QString linked = folder.file("lie.mdb");
        cadrelle::testing::PlantedFifo fifo(linked, 2000);
        EXPECT_THROW(db.openRecordset("SELECT * FROM [;Database=" + linked + "].Signaletiques"),
                     JetError);
        EXPECT_FALSE(fifo.released()) << "the query waited for the linked FIFO's other end";
    }
    // The database is closed before the FIFO takes the place of its journal, so the next open is
    // the one that meets it.
    db.close();
    {
        cadrelle::testing::PlantedFifo fifo(folder.file("Config.mdb-journal"), 2000);
        // The open and a first read are both inside the check, because SQLite may look for a
        // journal only when it first reads.
        EXPECT_THROW(Database::open(folder.file("Config.mdb")).openRecordset("Ini"), JetError);
        EXPECT_FALSE(fifo.released()) << "the open waited for the journal FIFO's other end";
    }
}

// A FIFO swapped in after the checks reaches SQLite's own open: it is
// refused there too, for reading as for writing.
TEST(JetFiles, AFifoHandedToSqliteItselfIsRefusedWithoutWaiting) {
    TempFolder folder;
    Database::create(folder.file("Config.mdb")).close(); // the engine as the program sets it
    for (const int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READWRITE}) {
        // The flag goes into the name so that each pass has a file of its own: 1 for reading and 2
        // for reading and writing give Events1.mdb and Events2.mdb.
        const QString path = folder.file(QStringLiteral("Events%1.mdb").arg(flags));
        cadrelle::testing::PlantedFifo fifo(path, 2000);
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
        // SQLite may put off work on the file until the first statement, so a successful open
        // proves nothing yet and a query has to force the read.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // SQLite usually hands out a connection even when the open fails, and it has to be closed
        // all the same; closing a null one does nothing.
        sqlite3_close_v2(raw);
        // The low byte is the primary result code. SQLite may add detail above it: 526, for
        // example, is 14 with a detail of 2, and 526 & 0xff gives 14 again.
        EXPECT_EQ(rc & 0xff, SQLITE_CANTOPEN) << flags;
        EXPECT_FALSE(fifo.released()) << flags << ": SQLite waited for the FIFO's other end";
        EXPECT_TRUE(isFifo(path));
    }
}

// Linked patient bases read through [;Database=path].Table.
class LinkedBases : public ::testing::Test {
  protected:
    static TableDef patients() {
        TableDef t;
        t.name = "Signaletiques";
        t.fields = {FieldDef::text("Base", 32), FieldDef::text("Nom", 64),
                    FieldDef::text("Prenom", 64), FieldDef::dateTime("Date de Naissance"),
                    FieldDef::longInteger("Numero")};
        return t;
    }
    // The file is called patients.mdb in every subfolder, so each call in a test needs a subfolder
    // of its own: creation refuses an existing file. Rows are numbered from 1 and their birth date
    // stays Null. The database is closed on return, which leaves the file free for linking.
    QString makeBase(const QString& subfolder, const QString& base,
                     const QList<QPair<QString, QString>>& names) {
        QDir(folder.path()).mkpath(subfolder);
        const QString path = folder.path() + "/" + subfolder + "/patients.mdb";
        Database db = Database::create(path);
        db.createTable(patients());
        int n = 0;
        for (const auto& [nom, prenom] : names) {
            Recordset rs = db.openRecordset("Signaletiques");
            rs.addNew();
            rs.setValue("Base", base);
            rs.setValue("Nom", nom);
            rs.setValue("Prenom", prenom);
            rs.setValue("Numero", ++n);
            rs.update();
        }
        return path;
    }
    // Builds one bracketed member of a union, with its own filter and order. The closing space
    // lets the callers append UNION ALL directly.
    QString member(const QString& path) {
        return QStringLiteral(
                   "(SELECT Signaletiques.Base, Signaletiques.Nom, Signaletiques.Prenom, "
                   "Signaletiques.[Date de Naissance], Signaletiques.Numero FROM "
                   "[;Database=%1].Signaletiques WHERE Nom LIKE 'DU*' AND Prenom LIKE "
                   "'*' ORDER BY Nom, Prenom ) ")
            .arg(path);
    }
    TempFolder folder;
};

TEST_F(LinkedBases, UnionAllMembersComeEachInItsOwnOrder) {
    // The folder names hold quotes, a space and a slash, all of which have to come through the
    // bracketed path unchanged.
    const QString a =
        makeBase("Cabinet d'O'Brien/base une", "Une",
                 {{"Durand", "Zoé"}, {"dupont", "Marc"}, {"Martin", "Léa"}, {"DUPONT", "Anne"}});
    const QString b =
        makeBase("deux", "Deux", {{"Dubois", "Paul"}, {"Duval", "Eve"}, {"Abel", "X"}});
    Database db = Database::create(folder.file("Config.mdb"));
    // The first file is named twice, so its rows have to come twice, the second time after those
    // of the other file.
    Recordset rs =
        db.openRecordset(member(a) + "UNION ALL " + member(b) + "UNION ALL " + member(a));
    QStringList rows;
    for (; !rs.eof(); rs.moveNext())
        rows << rs.value("Base").toString() + ":" + rs.value("Prenom").toString();
    // dupont and DUPONT are equal when case is ignored, so the first name decides and Anne
    // precedes Marc. Martin and Abel do not match DU* and are left out.
    EXPECT_EQ(rows, (QStringList{"Une:Anne", "Une:Marc", "Une:Zoé", "Deux:Paul", "Deux:Eve",
                                 "Une:Anne", "Une:Marc", "Une:Zoé"}));
    EXPECT_EQ(rs.fieldNames(),
              (QStringList{"Base", "Nom", "Prenom", "Date de Naissance", "Numero"}));
    EXPECT_FALSE(rs.updatable());
    // The linked files stay attached for the next query, and no longer than
    // until a transaction begins.
    auto attachedFiles = [&db] {
        Statement list = db.prepare("SELECT count(*) FROM pragma_database_list");
        EXPECT_TRUE(list.step());
        return list.integer(0);
    };
    // Three are the database itself and the two linked files: the file named in two members is
    // attached once.
    EXPECT_EQ(attachedFiles(), 3);
    db.beginTrans();
    EXPECT_EQ(attachedFiles(), 1);
    db.commitTrans();
}

TEST_F(LinkedBases, AKeptLinkedFileIsReadAsItIsNowAndNeverLockedByAWrite) {
    const QString a = makeBase("une", "Une", {{"Dupont", "Anne"}});
    Database db = Database::create(folder.file("Config.mdb"));
    db.createTable(cadrelle::jet::testing::iniTable());
    // The recordset lives in the loop header and is gone before the lambda returns, so no open
    // read is left to hold the linked file.
    auto rows = [&] {
        QStringList out;
        for (Recordset rs = db.openRecordset(member(a), RecordsetType::Snapshot); !rs.eof();
             rs.moveNext())
            out << rs.value("Base").toString() + ":" + rs.value("Prenom").toString();
        return out;
    };
    EXPECT_EQ(rows(), QStringList{"Une:Anne"});
    // Another connection writes the linked file: the next query sees it.
    {
        Database other = Database::open(a);
        other.execute("INSERT INTO Signaletiques (Base, Nom, Prenom, Numero) VALUES ('Une', "
                      "'Dupuis', 'Marc', 2)");
    }
    EXPECT_EQ(rows(), (QStringList{"Une:Anne", "Une:Marc"}));
    // While this connection writes its own file, the linked one is free.
    db.beginTrans();
    db.execute("INSERT INTO Ini (Section, Item, Valeur) VALUES ('a', 'b', 'c')");
    {
        Database other = Database::open(a);
        // With no waiting allowed, a lock held on the linked file would fail the delete at once
        // instead of being waited out.
        BusyBudget never(other, BusyBudget::Wait::Never);
        // The delete also matters for the rows read afterwards: Marc has to be gone from the next
        // result.
        EXPECT_NO_THROW(other.execute("DELETE FROM Signaletiques WHERE Numero = 2"));
    }
    db.commitTrans();
    EXPECT_EQ(rows(), QStringList{"Une:Anne"});
    // The file replaced by another one under the same name: the new one.
    const QString b = makeBase("deux", "Deux", {{"Dubois", "Paul"}});
    // rename puts the new file in place in one step, while a handle opened earlier still leads to
    // the old one. The query can give Deux:Paul only if it notices that the name now stands for
    // another file.
    ASSERT_EQ(::rename(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
    EXPECT_EQ(rows(), QStringList{"Deux:Paul"});
    // Removed: the query says so.
    ASSERT_TRUE(QFile::remove(a));
    // A handle kept on a removed file could still be read on this platform, so the error shows
    // that the path is looked at again for each query.
    EXPECT_THROW(rows(), JetError);
}

TEST_F(LinkedBases, APathIsBoundNeverSpliced) {
    // A path written to break out of the text: it only names a file.
    const QString evil = folder.path() + "/x' AS y; DROP TABLE Ini; --.mdb";
    Database db = Database::create(folder.file("Config.mdb"));
    db.createTable(iniTable());
    try {
        db.openRecordset(member(evil));
        FAIL() << "a missing linked base was accepted";
    } catch (const JetError& e) {
        // The whole string is taken as the name of a file that does not exist, which gives
        // CannotOpen and not a syntax error.
        EXPECT_EQ(e.kind(), ErrorKind::CannotOpen);
        EXPECT_TRUE(e.message().contains("does not exist")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(evil)); // never created by the attach
    EXPECT_TRUE(db.tableDef("Ini").has_value());
    // Not a database: refused, left as it is.
    const QString text = folder.file("notes.mdb");
    // This file does exist, so the refusal has to come from its content, and its bytes must stay
    // as they were.
    writeBytes(text, "plain text");
    EXPECT_THROW(db.openRecordset(member(text)), JetError);
    EXPECT_EQ(readBytes(text), QByteArray("plain text"));
}

} // namespace
