/*
 * Edits the time scales of the calendar's active view, with all traffic between controls and view
 * confined to loading and OK. Loading copies captions, zones and flags into controls built earlier
 * by design; until OK, the click handlers change controls only. The second zone's combo box and
 * the zone list run in parallel, so a combo position serves directly as an index into the list.
 * Setting a control from code raises the same signals as the user does, so the order of the steps
 * in onLoad decides which state is left showing.
 */
#include "frmTimeZone.h"

#include "platform/activex/UserControl.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/calendar/views/dialogs/SecondTimeScale.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/text/VbValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace cadrelle::mainwindow {

using calendar::TimeZoneInfo;
using forms::TwipsRect;

namespace {
const QString DaylightCaption = QStringLiteral("Ajuster automatiquement l'horloge à l'heure dété");
}

frmTimeZone::frmTimeZone(calendar::CalendarControl* calendar)
    : Form(QStringLiteral("frmTimeZone"), Counting::Counted), calendar_(calendar) {}

// Both changeover dates are needed: a month of 0 stands for no date. Months 3 and 10 give true, 0
// and 10 give false.
bool frmTimeZone::HasDaylightDates(const TimeZoneInfo& zone) {
    return zone.DaylightDate.Month != 0 && zone.StandardDate.Month != 0;
}

// One non-zero bias is enough: -60 and 0 give true. Only 0 and 0 give false, which is the pair
// cmdOk_Click stores for an unchecked box.
bool frmTimeZone::UsesDaylightBias(const TimeZoneInfo& zone) {
    return zone.DaylightBias != 0 || zone.StandardBias != 0;
}

void frmTimeZone::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Fuseau horaire"));
    // Twips are 1440 to the inch, so at 96 dpi this is 410 by 330 pixels.
    w.setClientSizeTwips(6150, 4950);
    w.setCloseBox(false);

    QGroupBox* current =
        forms::addFrame(&w, QStringLiteral("frmCurrentTimeZone"),
                        QStringLiteral("Fuseau horaire courant"), TwipsRect{120, 60, 5895, 1695});
    QLabel* lblLabel = forms::addLabel(current, QStringLiteral("lblLabel"),
                                       QStringLiteral("&Nom :"), TwipsRect{120, 300, 855, 285});
    txtLabel =
        forms::addTextBox(current, QStringLiteral("txtLabel"), TwipsRect{1080, 270, 4575, 315});
    QLabel* Label1 = forms::addLabel(current, QStringLiteral("Label1"), QStringLiteral("&Fuseau :"),
                                     TwipsRect{120, 720, 855, 285});
    cmbTimeZone =
        forms::addComboBox(current, QStringLiteral("cmbTimeZone"), forms::ComboStyle::DropDownCombo,
                           TwipsRect{1080, 690, 4575, 315});
    chkAutoAdjustDaylight1 = forms::addCheckBox(current, QStringLiteral("chkAutoAdjustDaylight1"),
                                                DaylightCaption, TwipsRect{120, 1140, 5655, 315});
    // "&" marks the access key of the box beside each label.
    lblLabel->setBuddy(txtLabel);
    Label1->setBuddy(cmbTimeZone);

    chkShowAdditionalTimeZone = forms::addCheckBox(
        &w, QStringLiteral("chkShowAdditionalTimeZone"),
        QStringLiteral("Afficher un autre fuseau horaire"), TwipsRect{240, 1860, 5655, 315});
    QGroupBox* additional = forms::addFrame(&w, QStringLiteral("frmAdditionalTimeZone"), QString(),
                                            TwipsRect{120, 2220, 5895, 1695});
    forms::addLabel(additional, QStringLiteral("lblLabel2"), QStringLiteral("Nom :"),
                    TwipsRect{120, 300, 855, 285});
    txtLabel2 =
        forms::addTextBox(additional, QStringLiteral("txtLabel2"), TwipsRect{1080, 270, 4575, 315});
    // Starts disabled to match the unchecked box above: when the second scale is hidden, onLoad's
    // setChecked(false) changes nothing, toggled is not emitted and no handler would disable it.
    txtLabel2->setEnabled(false);
    forms::addLabel(additional, QStringLiteral("Label2"), QStringLiteral("Fuseau :"),
                    TwipsRect{120, 720, 855, 285});
    cmbTimeZone2 =
        forms::addComboBox(additional, QStringLiteral("cmbTimeZone2"),
                           forms::ComboStyle::DropDownList, TwipsRect{1080, 690, 4575, 315});
    cmbTimeZone2->setEnabled(false);
    chkAutoAdjustDaylight2 =
        forms::addCheckBox(additional, QStringLiteral("chkAutoAdjustDaylight2"), DaylightCaption,
                           TwipsRect{120, 1140, 5655, 315});

    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("cmdOk"), QStringLiteral("OK"),
                                     TwipsRect{3240, 4140, 1275, 450});
    QWidget* cancel =
        forms::addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("&Annuler"),
                           TwipsRect{4680, 4140, 1275, 450});
    forms::setDefaultButton(ok);
    forms::setCancelButton(cancel);
    forms::onClick(ok, this, [this] { cmdOk_Click(); });
    forms::onClick(cancel, this, [this] { unload(); });
    connect(chkShowAdditionalTimeZone, &QCheckBox::toggled, this,
            [this] { chkShowAdditionalTimeZone_Click(); });
    connect(cmbTimeZone2, &QComboBox::currentIndexChanged, this, [this] { cmbTimeZone2_Click(); });
}

void frmTimeZone::onLoad() {
    // Dereferenced without a test: the calendar must be set and have an active view before the
    // form loads.
    calendar::CalendarView& view = *calendar_->activeView();
    if (!zones_)
        zones_ = calendar::TimeZoneList::fromDatabase();
    const TimeZoneInfo currentZone = TimeZoneInfo::current();
    const std::optional<TimeZoneInfo> secondZone = calendar::secondTimeZone(&view);
    const bool shown = view.secondTimeScaleShown();

    txtLabel->setText(view.timeScaleCaption());
    txtLabel2->setText(view.secondTimeScaleCaption());
    // This combo box gets no entries; it only displays the current zone's text.
    forms::setComboText(cmbTimeZone, currentZone.displayText());
    chkAutoAdjustDaylight1->setVisible(HasDaylightDates(currentZone));
    chkAutoAdjustDaylight1->setChecked(UsesDaylightBias(currentZone));
    cmbTimeZone->setEnabled(false);
    chkAutoAdjustDaylight1->setEnabled(false);

    // The middle of the list, unless the second zone is found in it.
    int preselected = static_cast<int>(text::roundHalfEven(zones_->count() / 2.0));
    {
        // Adding the first entry to an empty combo box selects it and signals a change; blocked
        // here, so the handler does not run on a half-filled list.
        const QSignalBlocker filling(cmbTimeZone2);
        forms::clearList(cmbTimeZone2);
        int k = 0;
        for (const TimeZoneInfo& zone : *zones_) {
            cmbTimeZone2->addItem(zone.displayText());
            // With several equal entries, the last one wins.
            if (secondZone && secondZone->isEqual(zone))
                preselected = k;
            ++k;
        }
        // Back to no selection, so that choosing position 0 below still counts as a change.
        cmbTimeZone2->setCurrentIndex(-1);
    }
    // Outside the blocker, so the change reaches cmbTimeZone2_Click, which sets the daylight box
    // from the list's entry.
    forms::setListIndex(cmbTimeZone2, preselected);

    // When this turns the box on, its handler enables the daylight box whatever the zone; the
    // lines below narrow that again.
    chkShowAdditionalTimeZone->setChecked(shown);
    if (secondZone) {
        // Must come last: the stored zone overrides what the two handlers left. With stored biases
        // of 0 and a list entry at -60, the handler checks the box and this unchecks it.
        chkAutoAdjustDaylight2->setEnabled(shown && HasDaylightDates(*secondZone));
        chkAutoAdjustDaylight2->setChecked(UsesDaylightBias(*secondZone));
    }
}

void frmTimeZone::chkShowAdditionalTimeZone_Click() {
    const bool on = chkShowAdditionalTimeZone->checkState() != Qt::Unchecked;
    cmbTimeZone2->setEnabled(on);
    txtLabel2->setEnabled(on);
    chkAutoAdjustDaylight2->setEnabled(on);
}

void frmTimeZone::cmbTimeZone2_Click() {
    const std::optional<TimeZoneInfo> zone = zones_->item(forms::listIndex(cmbTimeZone2));
    // With no entry at that position, the daylight box keeps its state.
    if (!zone)
        return;
    chkAutoAdjustDaylight2->setEnabled(HasDaylightDates(*zone));
    chkAutoAdjustDaylight2->setChecked(UsesDaylightBias(*zone));
}

void frmTimeZone::cmdOk_Click() {
    calendar::CalendarView& view = *calendar_->activeView();
    const bool shown = chkShowAdditionalTimeZone->checkState() != Qt::Unchecked;
    view.setTimeScaleCaption(txtLabel->text());
    // The view's present offset is handed back unchanged; the zone itself is set separately below.
    view.setSecondTimeScale(shown, txtLabel2->text(), view.secondTimeScaleOffset());
    // A copy of the list's entry: clearing its biases leaves the list as it is.
    std::optional<TimeZoneInfo> zone = zones_->item(forms::listIndex(cmbTimeZone2));
    if (zone) {
        if (chkAutoAdjustDaylight2->checkState() == Qt::Unchecked)
            zone->StandardBias = zone->DaylightBias = 0;
        // Done even when the second scale is hidden, so the chosen zone is kept for the next
        // opening.
        calendar::setSecondTimeScaleZone(view, zone);
    }
    // Comes after every setter, so the refresh works with the new captions and zone.
    calendar_->populate();
    unload();
}

} // namespace cadrelle::mainwindow
