/*
 * Lets the user name a view's time scale and choose the caption, zone and daylight setting of a
 * second one. The constructor fills the controls from the view, two slots keep the daylight box in
 * step with the chosen zone and the show box, and accept() writes the result back; cancelling
 * leaves the view as it was. The combo box and zones_ share their indexes, so the entries must be
 * added in the list's order.
 */
#include "platform/calendar/views/dialogs/TimeZoneDialog.h"

#include "platform/calendar/timezones/SecondTimeZone.h"
#include "platform/calendar/views/CalendarView.h"
#include "platform/calendar/views/dialogs/SecondTimeScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cadrelle::calendar {

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The daylight choice has no flag of its own: it counts as off when both biases are 0, which is
// how accept() records an unticked box.
bool usesDaylightBias(const TimeZoneInfo& zone) {
    return zone.DaylightBias != 0 || zone.StandardBias != 0;
}

} // namespace

TimeZoneDialog::TimeZoneDialog(CalendarView& view, QWidget* parent)
    : QDialog(parent), view_(view), zones_(TimeZoneList::fromDatabase()),
      current_(TimeZoneInfo::current()), stored_(secondTimeZone(&view)) {
    setObjectName(QStringLiteral("dlgTimeZone"));
    setWindowTitle(QStringLiteral("Fuseau horaire"));
    setModal(true);

    auto* currentFrame = new QGroupBox(QStringLiteral("Fuseau horaire courant"), this);
    label_ = named(new QLineEdit(view_.timeScaleCaption(), currentFrame), "txtLabel");
    auto* currentZone =
        named(new QLineEdit(current_.displayText(), currentFrame), "txtCurrentZone");
    currentZone->setReadOnly(true);
    auto* currentForm = new QFormLayout(currentFrame);
    currentForm->addRow(QStringLiteral("Nom :"), label_);
    currentForm->addRow(QStringLiteral("Fuseau :"), currentZone);

    showAdditional_ = named(new QCheckBox(QStringLiteral("Afficher un autre fuseau horaire"), this),
                            "chkShowAdditionalTimeZone");
    auto* additionalFrame = new QGroupBox(this);
    label2_ = named(new QLineEdit(view_.secondTimeScaleCaption(), additionalFrame), "txtLabel2");
    zone2_ = named(new QComboBox(additionalFrame), "cmbTimeZone2");
    autoAdjust2_ = named(new QCheckBox(QStringLiteral("Heure d'été automatique"), additionalFrame),
                         "chkAutoAdjustDaylight2");
    auto* additionalForm = new QFormLayout(additionalFrame);
    additionalForm->addRow(QStringLiteral("Nom :"), label2_);
    additionalForm->addRow(QStringLiteral("Fuseau :"), zone2_);
    additionalForm->addRow(QString(), autoAdjust2_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "cmdOk");
    named(buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole), "cmdCancel");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TimeZoneDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TimeZoneDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(currentFrame);
    layout->addWidget(showAdditional_);
    layout->addWidget(additionalFrame);
    layout->addWidget(buttons);

    // Prefers the stored zone, then the machine's own. If neither is listed, the -1 becomes entry
    // 0 below.
    int preselected = stored_ ? zones_.indexOf(*stored_) : -1;
    if (preselected < 0)
        preselected = zones_.indexOf(current_);
    for (const TimeZoneInfo& zone : zones_)
        zone2_->addItem(zone.displayText());
    // Connected after the entries are added, so that filling the list does not call zoneChanged().
    connect(zone2_, &QComboBox::currentIndexChanged, this, &TimeZoneDialog::zoneChanged);
    connect(showAdditional_, &QCheckBox::toggled, this, &TimeZoneDialog::showAdditionalToggled);
    zone2_->setCurrentIndex(std::max(preselected, 0));
    // Called directly because the first entry added is already current, and selecting index 0
    // again emits no signal.
    zoneChanged(zone2_->currentIndex());
    showAdditional_->setChecked(view_.secondTimeScaleShown());
    // Needed for the same reason: the box starts unticked, so setting it to false emits nothing
    // and would leave the fields enabled.
    showAdditionalToggled(showAdditional_->isChecked());
}

void TimeZoneDialog::showAdditionalToggled(bool on) {
    label2_->setEnabled(on);
    zone2_->setEnabled(on);
    const std::optional<TimeZoneInfo> zone = zones_.item(zone2_->currentIndex());
    // The same rule as in zoneChanged(): the box is usable only while the second scale is on and
    // the chosen zone has daylight dates.
    autoAdjust2_->setEnabled(on && zone && zone->hasDaylightDates());
}

// Sets the daylight box afresh at each change of zone, so a tick made by hand for one zone is not
// carried over to the next.
void TimeZoneDialog::zoneChanged(int index) {
    const std::optional<TimeZoneInfo> zone = zones_.item(index);
    if (!zone) {
        autoAdjust2_->setChecked(false);
        autoAdjust2_->setEnabled(false);
        return;
    }
    // The stored zone shows the user's stored daylight choice; any other
    // entry shows its own rules.
    const TimeZoneInfo& shown = stored_ && stored_->isEqual(*zone) ? *stored_ : *zone;
    autoAdjust2_->setChecked(usesDaylightBias(shown));
    autoAdjust2_->setEnabled(showAdditional_->isChecked() && zone->hasDaylightDates());
}

void TimeZoneDialog::accept() {
    view_.setTimeScaleCaption(label_->text());
    // Must come before the zone is set, because setSecondTimeScaleZone() reads the flag and
    // caption back from the view when it applies the offset. The present offset is passed through
    // unchanged until then.
    view_.setSecondTimeScale(showAdditional_->isChecked(), label2_->text(),
                             view_.secondTimeScaleOffset());
    std::optional<TimeZoneInfo> zone = zones_.item(zone2_->currentIndex());
    if (zone) {
        // This is a copy of the list's entry, so clearing its biases leaves zones_ intact.
        if (!autoAdjust2_->isChecked())
            zone->StandardBias = zone->DaylightBias = 0;
        // Done even when the second scale is hidden, so the zone is kept with the view and can be
        // preselected when the dialog next opens.
        setSecondTimeScaleZone(view_, zone);
    }
    QDialog::accept();
}

} // namespace cadrelle::calendar
