// Genuine Access files of other products: read through the same API as our
// own files, never written. The files are copies of the public sample
// databases; mdb-export (the command-line reader of the same library) gives
// the rows to compare with.

#include "JetFixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace cadrelle::jet;
using cadrelle::testing::copyAccessTestFile;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be a macro: inside a helper it
// would leave the helper and the test would run on. It also declares the path in the caller's
// scope, so two uses in one test need two names. An empty path skips the test instead of failing
// it.
#define ACCESS_COPY(var, folder, name)                                                             \
    const QString var = copyAccessTestFile(folder, name);                                          \
    if (var.isEmpty())                                                                             \
        GTEST_SKIP() << "the Access test data are not there";

// mdb-export's CSV: a header line, then one row per record; texts between
// double quotes (doubled inside), numbers bare, Null empty.
struct CsvField {
    QString text;
    // An empty text and a Null both leave text empty. The quotes tell them apart: "" sets this to
    // true, nothing between two commas leaves it false.
    bool quoted = false;
};
// Parses the CSV one character at a time, with inQuotes as the only state. A tool that cannot
// start and a table without records both give an empty list, which the caller has to tell from a
// good export.
QList<QList<CsvField>> exportRows(const QString& file, const QString& table) {
    QProcess p;
    p.start(QStringLiteral("mdb-export"), {file, table});
    // The result is not looked at: without the tool csv stays empty, and the caller's check for an
    // empty export reports it.
    p.waitForFinished(60000);
    const QString csv = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<CsvField>> rows;
    QList<CsvField> row;
    CsvField field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            // The doubled quote has to be tested before the closing one, and the second of the
            // pair is skipped. "a""b" thus gives a"b; with the tests swapped the field would end
            // its quoted part after the a.
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                field.text += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                // Commas and line breaks between quotes are plain text here, so a memo of two
                // lines stays one field of one row.
                field.text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            field.quoted = true;
        } else if (c == u',') {
            row << field;
            // Resets the quoted flag along with the text; otherwise a Null after a quoted field
            // would pass for an empty text.
            field = {};
        } else if (c == u'\n') {
            // The last field of a row has no comma after it, so the line break stores the field
            // first and then the row.
            row << field;
            rows << row;
            row.clear();
            field = {};
        } else {
            field.text += c;
        }
    }
    // removeFirst needs a list that is not empty, and a failed export gives an empty one.
    if (!rows.isEmpty())
        rows.removeFirst(); // the header
    return rows;
}

// Reads from the current record to the end and leaves the recordset there, so a second call on it
// gives an empty list. A Null comes out as an empty string.
QStringList column(Recordset& rs, const QString& field) {
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.value(field).toString();
    return out;
}

} // namespace

TEST(AccessFiles, RowsOfBothFormatsMatchTheLibrarysExport) {
    TempFolder folder;
    ACCESS_COPY(nwind, folder, "nwind.mdb");
    ACCESS_COPY(dates, folder, "DateTestDatabase.mdb");
    struct Case {
        QString file, table;
    };
    // Besides plain names, the cases take in one with a space and one with a letter outside ASCII;
    // the brackets put round the name in the query below make the first of these valid SQL.
    const Case cases[] = {{nwind, "Customers"}, {nwind, "Products"}, {nwind, "Order Details"},
                          {nwind, "Employees"}, {nwind, "Umsätze"},  {dates, "DateTest"}};
    for (const Case& c : cases) {
        Database db = Database::open(c.file);
        EXPECT_TRUE(db.isAccessFile());
        const TableDef def = *db.tableDef(c.table);
        const auto expected = exportRows(c.file, c.table);
        // Without this stop, a failed export would agree with a recordset that wrongly has no
        // rows.
        ASSERT_FALSE(expected.isEmpty()) << c.table.toStdString();
        Recordset rs = db.openRecordset("[" + c.table + "]", RecordsetType::Snapshot);
        int n = 0;
        for (; !rs.eof(); rs.moveNext(), ++n) {
            // Stops the test before expected[n] is read past the end when the recordset has more
            // rows than the export.
            ASSERT_LT(n, expected.size());
            // Picture columns are not read: export columns are matched by
            // position among the read ones.
            int e = 0;
            // f counts the columns of the table definition and e those of the export. They run
            // together until a column that only the export has moves e one ahead.
            for (int f = 0; f < def.fields.size(); ++f, ++e) {
                // At e = 14 the export has a column that the definition lacks, so e becomes 15 and
                // field 14 is compared with export column 15. From there on e stays one ahead of
                // f.
                while (c.table == "Employees" && e == 14) // Photo
                    ++e;
                const CsvField& x = expected[n][e];
                const QVariant v = rs.value(f);
                const FieldDef& fd = def.fields[f];
                const std::string where =
                    (c.table + "." + fd.name).toStdString() + " row " + std::to_string(n);
                // The continue still steps both f and e, since both are advanced in the loop
                // header.
                if (fd.type == FieldType::Date)
                    continue; // compared with the raw values below
                // Null has to be tested before the types: an empty text converts to the number 0
                // and would be compared as such. A quoted empty text goes on to the text branch.
                if (x.text.isEmpty() && !x.quoted) {
                    EXPECT_FALSE(v.isValid()) << where;
                } else if (fd.type == FieldType::Text || fd.type == FieldType::Memo) {
                    EXPECT_EQ(v.toString(), x.text) << where;
                } else if (fd.type == FieldType::Boolean) {
                    EXPECT_EQ(v.toBool(), x.text == "1") << where;
                } else {
                    // The tolerance is relative: an exported 18 allows a difference of 0.0018,
                    // while an exported 0 allows none.
                    EXPECT_NEAR(v.toDouble(), x.text.toDouble(), 1e-4 * qAbs(x.text.toDouble()))
                        << where;
                }
            }
        }
        // The check inside the loop catches rows too many, this one rows too few.
        EXPECT_EQ(n, expected.size()) << c.table.toStdString();
    }
}

TEST(AccessFiles, DatesComeFromTheRawValuesAndNullStaysApartFromText) {
    TempFolder folder;
    ACCESS_COPY(dates, folder, "DateTestDatabase.mdb");
    Database db = Database::open(dates);
    // The expected dates are matched by position, so the query has to fix the order.
    Recordset rs =
        db.openRecordset("SELECT * FROM DateTest ORDER BY IDCol", RecordsetType::Snapshot);
    // The library's own date text is wrong for rows 2 to 4 ("01/00/00").
    const QDate expected[][3] = {
        {{2021, 12, 2}, {2021, 12, 2}, {2021, 12, 2}},
        {{9999, 1, 1}, {9999, 1, 1}, {9999, 1, 1}},
        {{1898, 1, 1}, {1899, 1, 1}, {1900, 1, 1}},
        {{632, 1, 1}, {633, 1, 1}, {634, 1, 1}},
    };
    // Jet counts days from 30 December 1899: 1 January 1900 is 2 and 1 January 1899 is -363. The
    // third row therefore lies on both sides of zero, and the fourth is far below it.
    for (const auto& row : expected) {
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.value("DateTimeCol").toDateTime().date(), row[0]);
        EXPECT_EQ(rs.value("DateCol").toDateTime().date(), row[1]);
        EXPECT_EQ(rs.value("TimeCol").toDateTime().date(), row[2]);
        // A column holding whole days must not pick up a time of day in the conversion.
        EXPECT_EQ(rs.value("DateCol").toDateTime().time(), QTime(0, 0));
        rs.moveNext();
    }
    // Jet 4 texts, memo included, with their line breaks.
    EXPECT_EQ(
        db.openRecordset("SELECT LongTextCol FROM DateTest WHERE IDCol = 6").value(0).toString(),
        "New line\r\nin field");

    TempFolder other;
    ACCESS_COPY(nwind, other, "nwind.mdb");
    Database nw = Database::open(nwind);
    Recordset alfki = nw.openRecordset("SELECT Region, City FROM Customers WHERE CustomerID = "
                                       "'ALFKI'");
    // Null arrives as an invalid QVariant, not as an empty string; the City of the same record
    // shows that the record itself was found.
    EXPECT_FALSE(alfki.value("Region").isValid());
    EXPECT_EQ(alfki.value("City"), QVariant(QString("Berlin")));
    // The SQL side has to see the same Null as value() does: empty texts in its place would make
    // this count 0.
    EXPECT_EQ(nw.openRecordset("SELECT count(*) FROM Customers WHERE Region IS NULL").value(0),
              QVariant(60));
    EXPECT_EQ(nw.openRecordset("SELECT BirthDate FROM Employees WHERE EmployeeID = 1")
                  .value(0)
                  .toDateTime()
                  .date(),
              QDate(1948, 12, 8));
}

TEST(AccessFiles, SearchesUseTheJetCollationAndLike) {
    TempFolder folder;
    ACCESS_COPY(nwind, folder, "nwind.mdb");
    Database db = Database::open(nwind);
    // The pattern is put into the SQL text as it stands, so a quote in it would have to be doubled
    // by the caller.
    auto names = [&](const QString& pattern) {
        Recordset rs =
            db.openRecordset("SELECT ContactName FROM Customers WHERE ContactName LIKE '" +
                             pattern + "' ORDER BY ContactName");
        return column(rs, "ContactName");
    };
    EXPECT_EQ(names("fr*"), (QStringList{"Fran Wilson", "Francisco Chang", "Frédérique Citeaux"}));
    // LIKE ignores case but not accents: "fre*" misses Frédérique, while "FRÉ*" finds it.
    EXPECT_EQ(names("fre*"), QStringList{});
    EXPECT_EQ(names("FRÉ*"), QStringList{"Frédérique Citeaux"});
    // The doubled quote is one quote inside the SQL literal, so the pattern is Bon app'* and the
    // star also matches nothing at all.
    Recordset bon =
        db.openRecordset("SELECT CompanyName FROM Customers WHERE CompanyName LIKE 'Bon app''*'");
    EXPECT_EQ(column(bon, "CompanyName"), QStringList{"Bon app'"});
    Recordset cities = db.openRecordset(
        "SELECT City FROM Customers WHERE City LIKE 'M[eéo]*' GROUP BY City ORDER BY City");
    const QStringList c = column(cities, "City");
    ASSERT_TRUE(c.contains("México D.F.") && c.contains("Montréal")) << c.join('|').toStdString();
    // Sorting treats é as a kind of e, before o. By plain character codes é (U+00E9) would follow
    // o (U+006F), and Montréal would come first.
    EXPECT_LT(c.indexOf("México D.F."), c.indexOf("Montréal"));
    // A table-type recordset seeks on the file's own index.
    Recordset t = db.openRecordset("Customers", RecordsetType::Table);
    // seek looks in the current index, so the index is chosen first; a hit makes the found record
    // the current one.
    t.setIndex("PrimaryKey");
    ASSERT_TRUE(t.seek("=", {QString("bonap")}));
    EXPECT_EQ(t.value("CompanyName"), QVariant(QString("Bon app'")));
}

TEST(AccessFiles, AQueryMemberReadsAnAccessFileBesideOurOwnBase) {
    TempFolder folder;
    ACCESS_COPY(nwind, folder, "nwind.mdb");
    const QByteArray before = readBytes(nwind);
    Database own = Database::create(folder.file("Patients.mdb"));
    TableDef t;
    t.name = "Signaletiques";
    t.fields = {FieldDef::text("Nom", 64)};
    own.createTable(t);
    own.execute("INSERT INTO Signaletiques (Nom) VALUES ('Zoé')");
    own.execute("INSERT INTO Signaletiques (Nom) VALUES ('Albert')");
    const QString sql = "(SELECT Nom FROM Signaletiques ORDER BY Nom) UNION ALL (SELECT "
                        "ContactName FROM [;Database=" +
                        nwind +
                        "].Customers WHERE ContactName LIKE 'fr*' ORDER BY ContactName DESC)";
    Recordset rs = own.openRecordset(sql, RecordsetType::Snapshot);
    // The first member names the columns of the union, so the contact names are read as "Nom" too.
    // Each member keeps its own order, the first ascending and the second descending.
    EXPECT_EQ(column(rs, "Nom"), (QStringList{"Albert", "Zoé", "Frédérique Citeaux",
                                              "Francisco Chang", "Fran Wilson"}));
    // The same through a list of linked files: the text only names it.
    Recordset linked = own.openRecordset(
        "SELECT ContactName FROM [;Database=base1].Customers WHERE ContactName LIKE 'Fran *'",
        RecordsetType::Snapshot, {{"base1", nwind}});
    EXPECT_EQ(column(linked, "ContactName"), QStringList{"Fran Wilson"});
    // A name that is not in the list of linked files is an error, even when the list holds other
    // names.
    EXPECT_THROW(own.openRecordset("SELECT * FROM [;Database=base2].Customers",
                                   RecordsetType::Snapshot, {{"base1", nwind}}),
                 JetError);
    // Writing into the member is refused; our base takes nothing either.
    try {
        own.execute("DELETE FROM [;Database=" + nwind + "].Customers");
        ADD_FAILURE() << "the delete went through";
    } catch (const JetError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotUpdatable);
        EXPECT_TRUE(e.message().contains("nwind.mdb")) << e.message().toStdString();
    }
    EXPECT_EQ(readBytes(nwind), before);
}

TEST(AccessFiles, EveryWriteIsRefusedNamingTheFileAndNoByteChanges) {
    TempFolder folder;
    ACCESS_COPY(nwind, folder, "nwind.mdb");
    const QByteArray before = readBytes(nwind);
    // The time of change would also give away a write that puts the same bytes back.
    const QDateTime modified = QFileInfo(nwind).lastModified();
    Database db = Database::open(nwind);
    // The list mixes SQL statements, recordset edits, a prepared statement, a transaction and a
    // table creation, since each enters the library by another call. The lambdas hold db by
    // reference and run later, in the loop.
    std::vector<std::function<void()>> writes = {
        [&] { db.execute("DELETE * FROM Customers"); },
        [&] { db.execute("UPDATE Customers SET City = 'Paris'"); },
        [&] { db.execute("INSERT INTO Shippers (CompanyName) VALUES ('X')"); },
        [&] { db.openRecordset("Customers", RecordsetType::Table).addNew(); },
        [&] { db.openRecordset("Customers").edit(); },
        [&] { db.openRecordset("SELECT * FROM Customers").deleteRecord(); },
        [&] { db.prepare("DELETE FROM Customers").step(); },
        [&] { db.beginTrans(); },
        [&] { db.createTable(cadrelle::jet::testing::iniTable()); },
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        try {
            writes[i]();
            ADD_FAILURE() << "write " << i << " went through";
        } catch (const JetError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::NotUpdatable) << i << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("nwind.mdb")) << e.message().toStdString();
        }
    }
    // Inside a read transaction, a writing statement is refused the same way.
    db.beginReadTrans();
    EXPECT_THROW(db.prepare("DELETE FROM Shippers").step(), JetError);
    db.rollback();
    // The same connection still reads after all the refusals, and the counts show that no row went
    // or came.
    EXPECT_EQ(db.openRecordset("SELECT count(*) FROM Customers").value(0), QVariant(91));
    EXPECT_EQ(db.openRecordset("SELECT count(*) FROM Shippers").value(0), QVariant(3));
    // Closing comes before the comparison, so that a change written only at closing would be seen
    // as well.
    db.close();
    EXPECT_EQ(readBytes(nwind), before);
    EXPECT_EQ(QFileInfo(nwind).lastModified(), modified);
    EXPECT_FALSE(QFile::exists(nwind + "-journal"));
}
