/*
 * Turns the Regles table into one tab-separated text, built in memory and written to a file when a
 * name is given. The result starts as not ok and is marked ok after the last step, so an early
 * return carries a reason and no partial text. Callers must test ok, because an empty table
 * succeeds with an empty text.
 */
#include "ExportRegles.h"

#include "foundation/ConfigStore.h"
#include "platform/jet/Database.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SharedSaveFile.h"
#include "platform/text/VbValues.h"

#include <QDateTime>

namespace cadrelle::webclient {

namespace {

QString valueText(const QVariant& v) {
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date value with no day part falls on this base date. It is tested first, so midnight
        // on that day gives "00:00:00", while 14 March 2024 at midnight gives "14/03/2024".
        const bool noDate = dt.date() == QDate(1899, 12, 30);
        const bool noTime = dt.time() == QTime(0, 0);
        if (noDate)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (noTime)
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return text::boolWord(v.toBool());
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written 0.3.
        // QString::number uses a decimal point whatever the locale.
        return QString::number(d, 'g', 15);
    }
    default:
        return v.toString();
    }
}

} // namespace

RulesText ExportReglesText(QString& FileName) {
    RulesText out;
    try {
        jet::Recordset rules = foundation::ConfigDatabase().openRecordset(
            QStringLiteral("SELECT * FROM Regles"), jet::RecordsetType::Dynaset);
        QString text;
        for (; !rules.eof(); rules.moveNext()) {
            for (int i = 0; i < rules.fieldCount(); ++i) {
                const QString field = valueText(rules.value(i));
                if (field.contains(u'\t') || field.contains(u'\r') || field.contains(u'\n')) {
                    out.error =
                        QStringLiteral("La règle n° %1 contient une tabulation ou un retour "
                                       "à la ligne dans %2 : les règles n'ont pas été "
                                       "envoyées.")
                            .arg(valueText(rules.value(QStringLiteral("Compteur"))),
                                 rules.fieldName(i));
                    return out;
                }
                // The TAB ends a field and does not merely separate two, so a row of A and B
                // becomes A, TAB, B, TAB, CR LF.
                text += field + u'\t';
            }
            text += QStringLiteral("\r\n");
        }
        rules.close();
        // The file is touched only once every row has been converted. The tests run in order, so
        // commit is not reached after a failed open or write.
        if (!FileName.isEmpty()) {
            text::SharedSaveFile file(FileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(text::toCp1252(text)) < 0 ||
                !file.commit()) {
                out.error = QStringLiteral("Le fichier %1 ne peut pas être écrit : %2")
                                .arg(FileName, file.errorString());
                return out;
            }
        }
        out.ok = true;
        out.text = text;
    } catch (const jet::JetError& e) {
        out.error = QStringLiteral("Les règles n'ont pas pu être lues : ") + e.userText();
    }
    return out;
}

} // namespace cadrelle::webclient
