/*
 * Asks a two-way question and leaves the answer in members the form inherits. design() lays out
 * the controls with empty captions; onLoad() then fills them for the current request and fits the
 * window to the length of the subject. The button handlers store the result before they unload the
 * form, so the caller can read it afterwards.
 */
#include "frmOccurrenceSeriesChooser.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace cadrelle::appointments {

frmOccurrenceSeriesChooser::frmOccurrenceSeriesChooser()
    : Form(QStringLiteral("frmOccurrenceSeriesChooser"), Counting::NotCounted) {}

void frmOccurrenceSeriesChooser::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Evènement récurrent : "));
    w.setCloseBox(false);
    w.setClientSizeTwips(5400, 2700);
    w.setFont(forms::formFont(QStringLiteral("Arial"), 8.25));
    txtDescription =
        forms::addLabel(&w, QStringLiteral("txtDescription"), QString(), {120, 120, 5160, 285});
    txtDescription->setWordWrap(true);
    txtAction = forms::addLabel(&w, QStringLiteral("txtAction"), QString(), {120, 480, 5160, 285});
    // Both options are children of this frame, so their positions count from its corner, and Qt
    // unchecks one when the other is checked.
    QGroupBox* frame =
        forms::addFrame(&w, QStringLiteral("Frame1"), QString(), {120, 840, 3600, 1100});
    optOccurrence =
        forms::addOption(frame, QStringLiteral("optOccurrence"), QString(), {120, 240, 3300, 285});
    optSeries =
        forms::addOption(frame, QStringLiteral("optSeries"), QString(), {120, 630, 3300, 285});
    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("btnOK"), QStringLiteral("OK"),
                                     {3900, 900, 1380, 400});
    QWidget* cancel = forms::addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Annuler"),
                                         {3900, 1440, 1380, 400});
    forms::setDefaultButton(ok);
    forms::setCancelButton(cancel);
    forms::onClick(ok, this, [this] {
        m_bOK = true;
        m_bOcurrence = optOccurrence->isChecked();
        unload();
    });
    // Cancelling leaves m_bOcurrence as the caller set it, so that value means an answer only when
    // m_bOK is true.
    forms::onClick(cancel, this, [this] {
        m_bOK = false;
        unload();
    });
}

void frmOccurrenceSeriesChooser::onLoad() {
    if (m_bDeleteRequest) {
        txtAction->setText(QStringLiteral("Voulez-vous éffacer cette occurence ou la série ?"));
        optOccurrence->setText(QStringLiteral("Effacer l'Occurrence"));
        optSeries->setText(QStringLiteral("Effacer la Série"));
    } else {
        txtAction->setText(QStringLiteral("Voulerz vous ouvrir l'occurence ou la série ?"));
        optOccurrence->setText(QStringLiteral("Ouvrir l'Occurrence"));
        optSeries->setText(QStringLiteral("Ouvrir la Série"));
    }
    // Cleared at each load, so that an OK left from an earlier use cannot pass for a new one.
    m_bOK = false;
    txtDescription->setText(QLatin1Char('\'') + m_strEventSubject +
                            QStringLiteral("' est un évènement récurent."));
    // A subject runs over several lines: everything below makes room.
    const QRect shown = txtDescription->geometry();
    // The text has to be set before this, since the height needed at the label's width depends on
    // it. With 19 pixels shown and 45 needed, grow is 26; a text that already fits gives zero or
    // less and nothing moves.
    const int grow = txtDescription->heightForWidth(shown.width()) - shown.height();
    if (grow > 0) {
        // Only direct children are moved: the options travel with their frame and would otherwise
        // be shifted twice.
        for (QWidget* c : window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != txtDescription && c->y() >= shown.bottom())
                c->move(c->x(), c->y() + grow);
        txtDescription->resize(shown.width(), shown.height() + grow);
        window()->setFixedSize(window()->width(), window()->height() + grow);
    }
    (m_bOcurrence ? optOccurrence : optSeries)->setChecked(true);
}

} // namespace cadrelle::appointments
