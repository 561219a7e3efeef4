// A printed work week, read back from the PDF as text.
#include "platform/calendar/views/CalendarPrinter.h"
#include "platform/calendar/views/CalendarView.h"

#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace cadrelle::calendar;

// No view type is set, so the print follows the view's default, and the anchor puts 14 to 18
// December on the page. The PDF is turned back into text because its raw bytes cannot be searched
// for the subjects.
TEST(CalendarPrinter, WorkWeekToPdfHoldsPageTextsAndSubjects) {
    cadrelle::testing::TempFolder tmp;
    CalendarView view;
    view.resize(800, 600);
    view.setAnchorDate(QDate(2026, 12, 17));
    DisplayItem a;
    a.key = ItemKey::of(1);
    a.start = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    a.end = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    a.subject = QStringLiteral("DUPONT Jeanne");
    // Copying keeps the fields not named below the same, so the items differ only in key, times
    // and subject.
    DisplayItem b = a;
    b.key = ItemKey::of(2);
    b.start = QDateTime(QDate(2026, 12, 18), QTime(18, 30));
    b.end = QDateTime(QDate(2026, 12, 18), QTime(19, 0));
    b.subject = QStringLiteral("MARTIN Éloïse");
    DisplayItem early = a; // before the print range: not printed
    early.key = ItemKey::of(3);
    early.start = QDateTime(QDate(2026, 12, 16), QTime(6, 0));
    early.end = QDateTime(QDate(2026, 12, 16), QTime(6, 30));
    early.subject = QStringLiteral("HORSPLAGE");
    view.setItems({a, b, early});

    PrintOptions o;
    o.headerLeft = QStringLiteral("Cadrelle");
    o.headerCenter = QStringLiteral("Cabinet Test");
    o.headerRight = QStringLiteral("Page 1 of 1 ");
    o.footerLeft = QStringLiteral("Agenda du cabinet");
    o.footerCenter = QStringLiteral("Imprimé le : 17/12/2026");
    o.footerRight = QStringLiteral("à : 10:00:00");
    const QString pdf = tmp.file("week.pdf");
    ASSERT_TRUE(CalendarPrinter::printToPdf(view, o, pdf));

    QProcess p;
    // The option -layout keeps the arrangement of the page and the final - sends the text to
    // standard output. The pdftotext tool must be on the path; without it waitForFinished returns
    // false and the test stops.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s :
         {"Cadrelle", "Cabinet Test", "Page 1 of 1", "Agenda du cabinet", "Imprimé le : 17/12/2026",
          "à : 10:00:00", "DUPONT Jeanne", "MARTIN Éloïse"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("HORSPLAGE"));
    // The folder does not exist, and the failure has to come back as false.
    EXPECT_FALSE(CalendarPrinter::printToPdf(view, o, tmp.file("missing/folder/x.pdf")));
}

// Sixty subjects are far more than a month box can list on screen, so the print has to find room
// for the rest.
TEST(CalendarPrinter, APrintedMonthListsEveryAppointmentOfAFullDay) {
    cadrelle::testing::TempFolder tmp;
    CalendarView view;
    view.resize(800, 600);
    view.setAnchorDate(QDate(2026, 12, 17));
    view.setViewType(ViewType::Month);
    QList<DisplayItem> items;
    for (int i = 0; i < 60; ++i) {
        DisplayItem it;
        it.key = ItemKey::of(i + 1);
        // Ten minutes apart from 8:00, the last one ends at 18:00, so all sixty stay on 16
        // December.
        it.start = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).addSecs(i * 600);
        it.end = it.start.addSecs(600);
        // The number is padded to two digits and closed by an X, so 7 gives PATIENT07X. No subject
        // is part of another, and a missing one cannot be hidden by a longer match.
        it.subject = QStringLiteral("PATIENT%1X").arg(i, 2, 10, QLatin1Char('0'));
        items.append(it);
    }
    view.setItems(items);
    const QString pdf = tmp.file("month.pdf");
    ASSERT_TRUE(CalendarPrinter::printToPdf(view, PrintOptions(), pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (int i = 0; i < 60; ++i) {
        const QString subject = QStringLiteral("PATIENT%1X").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(text.contains(subject)) << subject.toStdString();
    }
}
