/*
 * Lays the web client's texts over the agenda program's About box. design lets the base class
 * build its controls and then adds five labels; onLoad runs the base load first and then writes
 * the titles, so that the client's name replaces what the base put there.
 */
#include "frmIntroClient.h"

#include "ServerProtocol.h"

#include "platform/forms/Designer.h"

#include <QDate>
#include <QLabel>

namespace cadrelle::webclient {

void frmIntro::design(forms::FormWindow& w) {
    mainwindow::frmIntro::design(w);
    auto label = [this, &w](const QString& name, const QString& text, const forms::TwipsRect& at,
                            Qt::Alignment alignment, double points, bool bold) {
        QLabel* l = forms::addLabel(&w, name, text, at, alignment | Qt::AlignVCenter);
        l->setFont(forms::formFont(QStringLiteral("Arial"), points, bold));
        // The transparent background lets whatever lies beneath the label show through.
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        l->installEventFilter(this); // a click closes the box
        return l;
    };
    label(QStringLiteral("Label2(1)"), QStringLiteral("Client Cadrelle serveur"),
          {240, 180, 8535, 420}, Qt::AlignLeft, 14, true);
    label(QStringLiteral("Label2(2)"), QStringLiteral("Cette version permet de se connecter "),
          {240, 5010, 8535, 300}, Qt::AlignRight, 10, false);
    label(QStringLiteral("Label2(3)"),
          QStringLiteral("à un serveur web Cadrelle") + QString(20, u' '), {240, 5280, 8535, 300},
          Qt::AlignRight, 10, false);
    // Left empty because its text needs the version numbers, which onLoad puts together.
    label(QStringLiteral("Label5"), QString(), {240, 5640, 4500, 300}, Qt::AlignLeft, 9, false);
    label(QStringLiteral("Label6"), kAboutLabel6Text, {4800, 5640, 3975, 300}, Qt::AlignRight, 9,
          false);
}

void frmIntro::onLoad() {
    mainwindow::frmIntro::onLoad();
    forms::FormWindow& w = *window();
    w.setWindowTitle(kClientTitle);
    // Label3 is not created in this class: it is looked up by object name, so the base design must
    // supply it.
    control<QLabel>(QStringLiteral("Label3"))->setText(kClientTitle);
    const QString caption = kClientTitle + QStringLiteral(" Version ") +
                            QString::number(version.major).trimmed() + QLatin1Char('.') +
                            QString::number(version.minor).trimmed() + QLatin1Char('.') +
                            QString::number(version.revision).trimmed();
    w.setWindowTitle(caption);
    control<QLabel>(QStringLiteral("Label5"))->setText(caption);
    QLabel* label6 = control<QLabel>(QStringLiteral("Label6"));
    // Appends to the design text: in 2024, "Cadrelle 2008" becomes "Cadrelle 2008-2024".
    label6->setText(label6->text() + QLatin1Char('-') +
                    QString::number(QDate::currentDate().year()));
    // Raised after the base load, so that widgets of the base form do not cover these labels.
    for (const char* name : {"Label2(1)", "Label2(2)", "Label2(3)", "Label5", "Label6"})
        control<QLabel>(QString::fromLatin1(name))->raise();
}

} // namespace cadrelle::webclient
