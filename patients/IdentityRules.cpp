/*
 * Checks and reshapes the texts of identity boxes, and reads a postal-code base for a pick list.
 * The functions hand back results by value or through output pointers; the one thing kept between
 * calls is the clock that setFormsClock replaces and formsToday consults. Two pairs mirror each
 * other: amcBlockParts splits what storeAmcBlock writes, and splitPostalRow cuts what postalRow
 * lays out. postalRows puts its prefix into the SQL text as it stands, so isPostalPrefix has to
 * accept the text first.
 */
#include "patients/IdentityRules.h"

#include "patients/modMirabeth.h"
#include "platform/jet/Database.h"
#include "platform/text/Files.h"
#include "platform/text/VbValues.h"

#include <QFileInfo>

namespace cadrelle::patients {

QString upperCaseName(const QString& text) {
    return text.toUpper();
}

QString firstNameCase(const QString& text) {
    if (text.isEmpty())
        return text;
    QString out = text;
    out.replace(0, 1, out.left(1).toUpper());
    // Starts at 1 since the first character is done. In "jean-p" the "-" at 4 makes the "p" at 5 a
    // capital. The size is read again at each turn because toUpper() can lengthen the text ("ß"
    // gives "SS").
    for (qsizetype i = 1; i < out.size(); ++i)
        if (out[i - 1] == QLatin1Char('-') || out[i - 1] == QLatin1Char(' '))
            out.replace(i, 1, out.mid(i, 1).toUpper());
    return out;
}

BirthDateCheck checkBirthDate(const QString& maskedText, const QDate& today) {
    BirthDateCheck r;
    if (maskedText == QStringLiteral("__/__/____"))
        return r;
    QString text = maskedText;
    std::optional<QDate> date = text::parseDate(text);
    if (!date) {
        // A year typed with two digits: the first 8 places read as a date.
        date = readBirthDate(text.left(8));
        // An underscore in the first 8 places means a digit is still missing, so the text is
        // refused even when it reads as a date.
        if (!date || text.left(8).contains(QLatin1Char('_'))) {
            r.outcome = BirthDateCheck::Wrong;
            return r;
        }
        text = text::formatDate(*date);
    }
    r.text = text;
    // Tomorrow's date gives -1 and Future; today's gives 0 and is accepted.
    r.outcome = date->daysTo(today) < 0 ? BirthDateCheck::Future : BirthDateCheck::Accepted;
    return r;
}

namespace {
std::function<QDate()>& clock() {
    static std::function<QDate()> c;
    return c;
}
} // namespace

QDate formsToday() {
    return clock() ? clock()() : QDate::currentDate();
}

void setFormsClock(std::function<QDate()> c) {
    clock() = std::move(c);
}

bool splitDoctor(const QString& sesamDivers, QString* lastName, QString* firstName) {
    // Without "@" the two output texts are left untouched. A second "@" stays in the first name.
    const qsizetype at = sesamDivers.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    *lastName = sesamDivers.left(at);
    *firstName = sesamDivers.mid(at + 1);
    return true;
}

QString storeAmcBlock(const QStringList& items) {
    QString t;
    for (const QString& item : items)
        t += item + QLatin1Char('|');
    return t + QChar(0x00A7);
}

QStringList amcBlockParts(const QString& photo) {
    const qsizetype end = photo.indexOf(QChar(0x00A7));
    if (end < 0)
        return {};
    const QString s = photo.left(end);
    if (!s.contains(QLatin1Char('|')))
        return {};
    // The "|" before the "§" yields an empty last part: "A|B|§" gives "A", "B" and "", so a block
    // of 19 items gives 20 parts.
    return s.split(QLatin1Char('|'));
}

bool amcCharacterAllowed(QChar c) {
    return c != QLatin1Char('|') && c != QChar(0x00A7);
}

bool isPostalPrefix(const QString& text) {
    if (text.size() < 2)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString postalRow(const QString& code, const QString& town) {
    return (code.size() < 8 ? code.leftJustified(8) : code + QLatin1Char(' ')) + town;
}

void splitPostalRow(const QString& row, QString* code, QString* town) {
    // "75001   PARIS" has 13 characters: the town is read from position 8, the code from the first
    // 7. Up to 8 characters there is only a padded code.
    if (row.size() >= 9) {
        *town = row.mid(8).trimmed();
        *code = row.left(7).trimmed();
    } else {
        *code = row.trimmed();
        town->clear();
    }
}

QString postalBasePath() {
    return text::joinPath(text::programFolder(), QStringLiteral("System/cp.mdb"));
}

QStringList postalRows(const QString& prefix) {
    const QString path = text::resolvePath(postalBasePath());
    if (!QFileInfo(path).isFile())
        throw jet::JetError(
            jet::ErrorKind::CannotOpen,
            QStringLiteral("System/cp.mdb: the postal-code base is missing (%1)").arg(path),
            QStringLiteral("La base des codes postaux est introuvable : ") + postalBasePath());
    // Read-only: the base comes with the installation and is never written.
    jet::Database cp = jet::Database::open(path, jet::OpenMode::ReadOnly);
    // "*" is Jet's wildcard for any ending, and the GROUP BY on both fields is what removes
    // duplicate rows.
    jet::Recordset rs = cp.openRecordset(
        QStringLiteral("SELECT CP, Localité FROM [CP] where [CP] LIKE '") + prefix +
            QStringLiteral("*' group by Localité,[CP] order by Localité,[CP]"),
        jet::RecordsetType::Snapshot);
    QStringList rows;
    for (; !rs.eof(); rs.moveNext()) {
        const QString row = postalRow(rs.value(0).toString(), rs.value(1).toString());
        if (!row.trimmed().isEmpty())
            rows << row;
    }
    return rows;
}

} // namespace cadrelle::patients
