#include "settings/GeneralSettings.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/StartupValues.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/text/VbValues.h"

#include <algorithm>

namespace cadrelle::settings {

using foundation::ReadConfigValue;
using foundation::WriteConfigValue;

namespace {

const QString kWhite = QStringLiteral("&HFFFFFF");

QString typeSection(int n) {
    return QStringLiteral("RDVType") + QString::number(n);
}

QString practitionerSection(int n) {
    return QStringLiteral("Praticien") + QString::number(n);
}

std::uint32_t colourOf(const QString& text) {
    return static_cast<std::uint32_t>(text::valInt(text));
}

} // namespace

GeneralSettings loadGeneralSettings() {
    GeneralSettings s;
    s.opening = ReadConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Debut"),
                                QStringLiteral("08:00:00"));
    s.closing = ReadConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Fin"),
                                QStringLiteral("20:00:00"));
    s.pauseStart = ReadConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseDebut"),
                                   QStringLiteral("12:00:00"));
    s.pauseEnd = ReadConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseFin"),
                                 QStringLiteral("14:00:00"));
    for (int n = 1; n <= 2; ++n) {
        s.names[n - 1] = ReadConfigValue(practitionerSection(n), QStringLiteral("Nom"), {});
        s.initials[n - 1] =
            ReadConfigValue(practitionerSection(n), QStringLiteral("Initiales"), {});
    }
    const auto& defaults = foundation::program().AppointmentTypeNames;
    for (int n = 1; n <= 7; ++n) {
        s.types[n - 1] = ReadConfigValue(typeSection(n), QStringLiteral("Type"),
                                         defaults[static_cast<std::size_t>(n - 1)]);
        s.colours1[n - 1] =
            colourOf(ReadConfigValue(typeSection(n), QStringLiteral("Couleur1"), kWhite));
        s.colours2[n - 1] =
            colourOf(ReadConfigValue(typeSection(n), QStringLiteral("Couleur2"), kWhite));
    }
    return s;
}

QString storedName(const QString& box, int practitioner) {
    return box.isEmpty() ? QStringLiteral("Praticien ") + QString::number(practitioner) : box;
}

QString storedInitials(const QString& box, int practitioner) {
    return box.isEmpty() ? QStringLiteral("P") + QString::number(practitioner) : box;
}

QString storedType(const QString& box, int type) {
    return box.isEmpty() ? QStringLiteral("RDV Type ") + QString::number(type) : box;
}

void writeGeneralSettings(const GeneralSettings& s) {
    jet::Database& db = foundation::ConfigDatabase();
    db.beginTrans();
    try {
        WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Debut"), s.opening);
        WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("Fin"), s.closing);
        WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseDebut"), s.pauseStart);
        WriteConfigValue(QStringLiteral("Ouverture"), QStringLiteral("PauseFin"), s.pauseEnd);
        WriteConfigValue(QStringLiteral("RDV"), QStringLiteral("Duree"), s.duration);
        for (int n = 1; n <= 2; ++n) {
            WriteConfigValue(practitionerSection(n), QStringLiteral("Nom"),
                             storedName(s.names[n - 1], n));
            WriteConfigValue(practitionerSection(n), QStringLiteral("Initiales"),
                             storedInitials(s.initials[n - 1], n));
        }
        for (int n = 1; n <= 7; ++n) {
            WriteConfigValue(typeSection(n), QStringLiteral("Type"), storedType(s.types[n - 1], n));
            WriteConfigValue(typeSection(n), QStringLiteral("Couleur1"),
                             QString::number(s.colours1[n - 1]));
            WriteConfigValue(typeSection(n), QStringLiteral("Couleur2"),
                             QString::number(s.colours2[n - 1]));
        }
        db.commitTrans();
    } catch (...) {
        db.rollback();
        throw;
    }
}

void SaveSettings(const GeneralSettings& s, calendar::CalendarControl& calendar) {
    writeGeneralSettings(s);
    const std::int32_t minutes = text::valInt(s.duration);
    foundation::program().DefaultDuration =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(minutes, INT16_MIN, INT16_MAX));
    const auto open = text::parseTime(s.opening);
    const auto close = text::parseTime(s.closing);
    calendar::CalendarView& view = *calendar.activeView();
    view.setDayViewHours(open ? *open : view.dayViewOpeningTime(),
                         close ? *close : view.dayViewClosingTime());
    mainwindow::buildEventLabels(calendar.dataProvider()->labels(), &ReadConfigValue,
                                 mainwindow::LabelNames::AfterSave);
    calendar.labelsChanged();
}

} // namespace cadrelle::settings
