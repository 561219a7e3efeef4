/*
 * Turns raw start-up texts into usable values: a number cut from the head of a text, and the
 * calendar's label list. The labels are built in two steps, first reading the seven types with
 * both colours, then adding them in id order for each practitioner.
 */
#include "StartupValues.h"

#include "foundation/modCadrelle.h"
#include "platform/calendar/model/EventLabels.h"
#include "platform/text/VbValues.h"

namespace cadrelle::mainwindow {

QString agendaNumberFromPlainText(const QString& plainText) {
    QString digits;
    for (const QChar c : plainText) {
        // Blanks are skipped between digits too: "1 2x" gives "12".
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits += c;
    }
    // Stops at the last digit, so "000" gives "0" and not an empty text.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

void buildEventLabels(calendar::EventLabels& labels, const ConfigReader& read, LabelNames naming) {
    constexpr std::uint32_t white = 0xFFFFFF;
    const QString whiteText = QStringLiteral("&HFFFFFF");
    auto colour = [](const QString& t) { return static_cast<std::uint32_t>(text::valInt(t)); };
    QString names[7];
    std::uint32_t colour1[7];
    std::uint32_t colour2[7];
    for (int i = 0; i < 7; ++i) {
        const QString section = QStringLiteral("RDVType") + QString::number(i + 1);
        // Sections count from 1 and the arrays from 0: i = 0 reads RDVType1.
        names[i] = read(section, QStringLiteral("Type"),
                        foundation::program().AppointmentTypeNames[static_cast<std::size_t>(i)]);
        colour1[i] = colour(read(section, QStringLiteral("Couleur1"), whiteText));
        colour2[i] = colour(read(section, QStringLiteral("Couleur2"), whiteText));
    }
    const QString colon =
        naming == LabelNames::AfterSave ? QStringLiteral(" : ") : QStringLiteral(":");
    const QString absent =
        naming == LabelNames::AfterSave ? QStringLiteral("Absent") : QStringLiteral(" Absent");
    const QString p1 = QStringLiteral("Praticien 1") + colon;
    const QString p2 = QStringLiteral("Praticien 2") + colon;
    labels.clear();
    for (int i = 0; i < 7; ++i)
        labels.add(i, p1 + names[i], colour1[i]);
    labels.add(7, p1 + absent, white);
    // Practitioner 2 starts at 8, after practitioner 1's absent label: type 3 has ids 3 and 11.
    for (int i = 0; i < 7; ++i)
        labels.add(i + 8, p2 + names[i], colour2[i]);
    labels.add(15, p2 + absent, white);
    labels.add(16, QStringLiteral("Praticien 1: VU"), white);
    labels.add(17, QStringLiteral("Praticien 2: VU"), white);
}

} // namespace cadrelle::mainwindow
