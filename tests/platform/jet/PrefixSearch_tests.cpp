// Searches by the beginning of a text served by an index: the bounds that a
// LIKE pattern's fixed beginning gives in the text collation hold every
// text the pattern matches (tricky characters included), a query finds the
// same rows with them as LIKE alone, and the query plan reads the index.

#include "JetFixture.h"

#include "platform/jet/Connection.h"
#include "platform/jet/JetText.h"
#include "platform/jet/Values.h"

#include <sqlite3.h>

#include <QSet>

#include <optional>

using namespace cadrelle::jet;
using cadrelle::jet::testing::JetTest;
using cadrelle::testing::TempFolder;

namespace {

TEST(LikePrefixBounds, TheFixedBeginningUpToWhatCouldMislead) {
    struct Case {
        const char16_t* pattern;
        const char16_t* lower;         // nullptr: no bounds
        const char16_t* upper = lower; // before the U+FFFF
    };
    const Case cases[] = {
        {u"DUP*", u"DUP"},
        {u"dup*", u"dup"},
        {u"DUPONT", u"DUPONT"}, // no wildcard: the whole text
        {u"D'AR*", u"D'AR"},
        {u"D?P*", u"D"},
        {u"DU#*", u"DU"},
        {u"DU[PV]*", u"DU"},
        {u"Élo*", u"Élo"},
        {u"100%*", u"100%"},
        {u"*DUP", nullptr},
        {u"?UP*", nullptr},
        {u"[D]UP*", nullptr},
        {u"*", nullptr},
        {u"", nullptr},
        {u"DU[P*", nullptr}, // an invalid pattern
        // A letter whose accent a following mark can reorder does not end
        // the beginning; a combining mark does not stand in it.
        {u"É*", nullptr},
        {u"LEFÈ*", u"LEF"},
        {u"Le\u0301on*", u"Le"},
        {u"A\u0001B*", u"A"},
        // The long s orders after s: the lower bound spells it s.
        {u"ſt*", u"st", u"ſt"},
    };
    for (const Case& c : cases) {
        const std::optional<LikeBounds> b = likePrefixBounds(QStringView(c.pattern));
        if (!c.lower) {
            EXPECT_FALSE(b.has_value()) << QString::fromUtf16(c.pattern).toStdString();
            continue;
        }
        ASSERT_TRUE(b.has_value()) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(b->lower, QString::fromUtf16(c.lower));
        EXPECT_EQ(b->upper, QString::fromUtf16(c.upper) + QString(256, QChar(0xFFFF)));
    }
}

// Every text a pattern matches lies between its bounds: beginnings in every
// letter case the folding allows, followed by whatever may follow (marks
// that reorder, keys the collation puts lowest and highest, contractions,
// ignorable and control characters).
TEST(LikePrefixBounds, EveryMatchLiesBetweenTheBounds) {
    const QStringList beginnings = {
        "DUP",   "dup", "Élo", "d'Arc", "jean-", "ǆa", "Ǆa",    "ſt",       "Kel", "straße",
        "ΣΟΦ",   "σοφ", "ς",   "μ",     "ι",     "Ωm", "L",     "l",        "ŀ",   "เก",
        "เ",     "가",  "ᄀ",  "ﬀ",     "ij",    "İs", "ı",     "A\u00ADB", "e",   "\U0001D400",
        "Ⅷ",     "ⓐ",   "ǰ",   "ΐ",     "ᾳ",     "a ", "1 rue", "Ō",        "ø",   "æ",
        "Œuvre", "Ɐ",   "ꞵ", "Ꭰ",     "ꭰ",   "Ա",  "Ⴀ",     "ⴀ",
    };
    const QStringList tails = {
        "",
        "a",
        "Z",
        "\u0301",
        "\u0316",
        "\u0301\u0316",
        "\u0316\u0301",
        "\uFFFF",
        "\uFFFFx",
        "\uFFFE",
        "·",
        "\u00B7a",
        "ก",
        "\u0001",
        "\u00AD",
        " ",
        "'",
        "é",
        "ÿ",
        "\U0001F600",
        "\u0345",
        "\u0307",
        "\u0308\u0301",
        "ー",
        "ᅡ",
        "ᆨ",
        "\u200D",
        QString(200, QChar(0xFFFF)),
    };
    // Each letter of a beginning in the case variants the folding joins.
    auto variants = [](const QString& s) {
        QSet<QString> out{s, s.toUpper(), s.toLower(), s.toCaseFolded()};
        QString title = s;
        if (!title.isEmpty())
            title[0] = title[0].toTitleCase();
        out.insert(title);
        QString kelvin = s;
        kelvin.replace(QLatin1Char('K'), QChar(0x212A));
        out.insert(kelvin);
        QString longS = s;
        longS.replace(QLatin1Char('s'), QChar(0x017F));
        out.insert(longS);
        QString finalSigma = s;
        finalSigma.replace(QChar(0x03C3), QChar(0x03C2));
        out.insert(finalSigma);
        return out;
    };
    int checked = 0;
    for (const QString& b : beginnings) {
        for (const QString& pattern : {b + "*", b + "?*", b}) {
            const std::optional<LikeBounds> bounds = likePrefixBounds(pattern);
            if (!bounds)
                continue;
            for (const QString& v : variants(b)) {
                for (const QString& tail : tails) {
                    const QString text = v + tail;
                    if (!jetLike(pattern, text))
                        continue;
                    ++checked;
                    EXPECT_LE(compareText(bounds->lower, text), 0)
                        << pattern.toStdString() << " " << text.toStdString();
                    EXPECT_LE(compareText(text, bounds->upper), 0)
                        << pattern.toStdString() << " " << text.toStdString();
                }
            }
        }
    }
    EXPECT_GT(checked, 500);
}

// A table of names with an index on each, as a patient base has them.
class PrefixSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file("Patients.mdb");
        db = Database::create(path);
        TableDef t;
        t.name = "Signaletiques";
        t.fields = {FieldDef::text("Nom", 64), FieldDef::text("Prenom", 64),
                    FieldDef::longInteger("Numero")};
        IndexDef i;
        i.name = "Index Signaletiques";
        i.fields = {{"Nom"}, {"Prenom"}};
        t.indexes = {i};
        db.createTable(t);
        const QStringList names = {
            "DUPONT",   "Dupont",     "dupond",      "DUPUY",         "DÜRER",
            "DURAND",   "DU PONT",    "DU",          "D'ARC",         "d'Arc",
            "DARC",     "LEFÈVRE",    "Lefevre",     "LEFE\u0300VRE", "Élodie",
            "ELODIE",   "élodie",     "STRAßE",      "STRASSE",       "ǅURIĆ",
            "ǆurić",    "Kelvin",     "\u212Aelvin", "ſtein",         "Stein",
            "ΣΟΦΙΑ",    "σοφια",      "ςοφια",       "เกษม",          "가나",
            "L·L",      "ŀl",         "100%",        "100 %",         "A\u0001B",
            "A\u00ADB", "DUP\uFFFFX", "DUP\uFFFE",   "Dup\u0301ont",  "Zoé",
            "zoe",      "X",          "ı",           "İSTANBUL",      "istanbul",
            "ﬀ",        "FF",         "[DUP]"};
        int n = 0;
        db.beginTrans();
        Recordset rs = db.openRecordset("Signaletiques");
        for (const QString& name : names) {
            rs.addNew();
            rs.setValue("Nom", name);
            rs.setValue("Prenom", name.left(3));
            rs.setValue("Numero", ++n);
            rs.update();
            all << std::pair{name, n};
        }
        db.commitTrans();
    }

    // Numbers of the rows found, in number order.
    QList<int> found(const QString& field, const QString& pattern) {
        QString quoted = pattern;
        quoted.replace("'", "''");
        QList<int> out;
        Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Numero FROM Signaletiques WHERE %1 LIKE '%2' ORDER BY Numero")
                .arg(field, quoted),
            RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toInt();
        return out;
    }
    // The same by LIKE alone, row by row.
    QList<int> expected(const QString& field, const QString& pattern) const {
        QList<int> out;
        for (const auto& [name, n] : all)
            if (jetLike(pattern, field == "Nom" ? name : name.left(3)))
                out << n;
        return out;
    }

    // The plan of a query as the layer runs it (bounds added).
    QStringList plan(const QString& jetSql) {
        auto c = db.connection();
        const Translation tr = c->translate(jetSql);
        for (int i = 0; i < tr.attachments.size(); ++i)
            c->attach(attachmentAlias(i + 1), tr.attachments[i], tr.attachmentTables.value(i));
        QVariantList params = tr.parameters;
        const QByteArray sql = ("EXPLAIN QUERY PLAN " + c->withLikeBounds(tr, &params)).toUtf8();
        QStringList out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(c->handle(), sql.constData(), -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(c->handle());
        for (int i = 0; i < params.size(); ++i)
            detail::bindValue(s, i + 1, params[i]);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        sqlite3_finalize(s);
        for (int i = 0; i < tr.attachments.size(); ++i)
            c->detach(attachmentAlias(i + 1));
        return out;
    }

    TempFolder folder;
    QString path;
    Database db;
    QList<std::pair<QString, int>> all;
};

TEST_F(PrefixSearch, RowsAreTheSameAsByLikeAlone) {
    ASSERT_TRUE(db.ensureSearchIndex("Signaletiques", "Prenom"));
    const QStringList patterns = {
        "DUP*", "dup*",     "Dupont",     "DU*",       "DU *", "DÜ*",     "D'*",   "d'ar*",
        "LEF*", "LEFÈ*",    "LEFE*",      "É*",        "Élo*", "ELO*",    "STRA*", "STRAß*",
        "ǅ*",   "ǆUR*",     "K*",         "KEL*",      "ſ*",   "ST*",     "Σ*",    "σοφ*",
        "ς*",   "เก*",      "가*",        "L*",        "L·*",  "ŀ*",      "100%*", "100 *",
        "A*",   "A\u00AD*", "DUP?*",      "D?P*",      "DU#*", "DU[PR]*", "[!D]*", "*ONT",
        "*",    "",         "Zo*",        "ZOÉ",       "ı*",   "İ*",      "I*",    "ﬀ*",
        "F*",   "[[]DUP*",  "Dup\u0301*", "DUP\uFFFF*"};
    for (const QString& field : {QStringLiteral("Nom"), QStringLiteral("Prenom")})
        for (const QString& p : patterns)
            EXPECT_EQ(found(field, p), expected(field, p))
                << field.toStdString() << " LIKE '" << p.toStdString() << "'";
    // An invalid pattern is still refused, whether rows lie in its range or not.
    EXPECT_THROW(found("Nom", "DU[P*"), JetError);
    EXPECT_THROW(found("Nom", "QQ[P*"), JetError);
}

TEST_F(PrefixSearch, TheIndexServesTheBeginningAndTheDeclaredSchemaStays) {
    const QList<TableDef> before = db.tableDefs();
    EXPECT_TRUE(db.ensureSearchIndex("Signaletiques", "Nom")); // the declared index serves
    EXPECT_TRUE(db.ensureSearchIndex("Signaletiques", "Prenom"));
    EXPECT_TRUE(db.ensureSearchIndex("Signaletiques", "Prenom"));  // once is enough
    EXPECT_FALSE(db.ensureSearchIndex("Signaletiques", "Numero")); // not a text
    EXPECT_FALSE(db.ensureSearchIndex("Nothing", "Nom"));
    EXPECT_EQ(db.tableDefs(), before);

    struct Case {
        const char* where;
        const char* index; // in the plan's SEARCH line; nullptr: a SCAN
    };
    const Case cases[] = {
        {"Nom LIKE 'DUP*' AND Prenom LIKE '*'", "Signaletiques.Index Signaletiques"},
        {"Nom LIKE '*' AND Prenom LIKE 'Dup*'", "__jet_search_Signaletiques_Prenom"},
        {"Nom LIKE 'D?P*'", "Signaletiques.Index Signaletiques"},
        {"Nom LIKE '*ONT'", nullptr},
        {"Nom LIKE 'É*'", nullptr},
        {"NOT Nom LIKE 'DUP*'", nullptr},
    };
    for (const Case& c : cases) {
        const QStringList p = plan(
            QStringLiteral("SELECT Nom, Numero FROM Signaletiques WHERE %1 ORDER BY Nom, Prenom")
                .arg(c.where));
        const QString joined = p.join(" / ");
        if (c.index) {
            EXPECT_TRUE(joined.contains(
                QStringLiteral("SEARCH Signaletiques USING INDEX %1 (").arg(c.index)))
                << c.where << ": " << joined.toStdString();
        } else {
            EXPECT_FALSE(joined.contains("SEARCH")) << c.where << ": " << joined.toStdString();
        }
    }
    // The same through the name of another file, as the linked bases are read.
    Database other = Database::create(folder.file("Config.mdb"));
    const QString linked =
        QStringLiteral(
            "(SELECT Nom, Numero FROM [;Database=%1].Signaletiques WHERE Nom LIKE 'DUP*' "
            "ORDER BY Nom, Prenom ) UNION ALL (SELECT Nom, Numero FROM [;Database=%1]."
            "Signaletiques WHERE Nom LIKE '*' AND Prenom LIKE 'Dup*' ORDER BY Nom, "
            "Prenom ) ")
            .arg(path);
    db.close();
    db = other;
    const QString joined = plan(linked).join(" / ");
    EXPECT_TRUE(joined.contains("SEARCH jetdb1.Signaletiques USING INDEX "
                                "Signaletiques.Index Signaletiques ("))
        << joined.toStdString();
    EXPECT_TRUE(joined.contains(
        "SEARCH jetdb1.Signaletiques USING INDEX __jet_search_Signaletiques_Prenom ("))
        << joined.toStdString();
}

} // namespace
