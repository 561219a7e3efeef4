/*
 * Loads and saves the general settings through one flat list of 30 keys. generalKeys() fixes the
 * order; textsOf(), the stored texts and the indexes in loadGeneralSettings() rely on it, so a key
 * added or moved must be changed in all of them. Loading and writing each use one transaction.
 * SaveSettings() writes first and updates the running program and its calendar afterwards, so a
 * failed write leaves those as they were.
 */
#include "settings/GeneralSettings.h"

#include "foundation/ConfigStore.h"
#include "foundation/modCadrelle.h"
#include "mainwindow/StartupValues.h"
#include "platform/calendar/store/CalendarDataProvider.h"
#include "platform/calendar/views/CalendarControl.h"
#include "platform/text/VbValues.h"
#include "settings/StoredTexts.h"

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

// The cast keeps the bits, so a negative number comes out as a large unsigned one.
std::uint32_t colourOf(const QString& text) {
    return static_cast<std::uint32_t>(text::valInt(text));
}

// The tab's keys, in writing order.
struct Key {
    QString section;
    QString item;
};

// Positions in the result: 0 to 3 opening hours and pause, 4 duration, 5 to 8 practitioners, 9 to
// 29 appointment types.
QList<Key> generalKeys() {
    QList<Key> keys;
    for (const char* item : {"Debut", "Fin", "PauseDebut", "PauseFin"})
        keys.append({QStringLiteral("Ouverture"), QString::fromLatin1(item)});
    keys.append({QStringLiteral("RDV"), QStringLiteral("Duree")});
    for (int n = 1; n <= 2; ++n)
        for (const char* item : {"Nom", "Initiales"})
            keys.append({practitionerSection(n), QString::fromLatin1(item)});
    for (int n = 1; n <= 7; ++n)
        for (const char* item : {"Type", "Couleur1", "Couleur2"})
            keys.append({typeSection(n), QString::fromLatin1(item)});
    return keys;
}

std::optional<QString> storedText(const Key& k) {
    return storedOrMissing(
        [&](const QString& missing) { return ReadConfigValue(k.section, k.item, missing); });
}

// The texts written for s, in writing order ("" stands for a missing value).
QStringList textsOf(const GeneralSettings& s) {
    // Empty boxes are replaced here, before any comparison: clearing a box that showed "P1" for
    // practitioner 1 gives "P1" again and counts as no change.
    QStringList t{s.opening, s.closing, s.pauseStart, s.pauseEnd, s.duration};
    for (int n = 1; n <= 2; ++n)
        t << storedName(s.names[n - 1], n) << storedInitials(s.initials[n - 1], n);
    // Colours are written in decimal, so a white read from "&HFFFFFF" is compared and written as
    // "16777215".
    for (int n = 1; n <= 7; ++n)
        t << storedType(s.types[n - 1], n) << QString::number(s.colours1[n - 1])
          << QString::number(s.colours2[n - 1]);
    return t;
}

} // namespace

GeneralSettings loadGeneralSettings(StoredGeneralTexts* stored) {
    const QList<Key> keys = generalKeys();
    StoredGeneralTexts texts;
    jet::Database& db = foundation::ConfigDatabase();
    db.beginReadTrans();
    try {
        for (const Key& k : keys)
            texts.append(storedText(k));
        db.commitTrans();
    } catch (...) {
        db.rollback();
        throw;
    }
    // The default replaces a missing or empty text only. A colour text that is present but has no
    // number does not become white.
    auto text = [&texts](int i, const QString& def) { return texts[i].value_or(def); };
    GeneralSettings s;
    s.opening = text(0, QStringLiteral("08:00:00"));
    s.closing = text(1, QStringLiteral("20:00:00"));
    s.pauseStart = text(2, QStringLiteral("12:00:00"));
    s.pauseEnd = text(3, QStringLiteral("14:00:00"));
    for (int n = 1; n <= 2; ++n) {
        // Index 4, the duration, is passed over. Practitioner 2 has the name at 5 + 2 = 7 and the
        // initials at 8.
        s.names[n - 1] = text(5 + (n - 1) * 2, {});
        s.initials[n - 1] = text(6 + (n - 1) * 2, {});
    }
    const auto& defaults = foundation::program().AppointmentTypeNames;
    for (int n = 1; n <= 7; ++n) {
        // Three texts per type: type 3 starts at 9 + 6 = 15 with its colours at 16 and 17, and
        // type 7 ends at 29, the last key.
        const int at = 9 + (n - 1) * 3;
        s.types[n - 1] = text(at, defaults[static_cast<std::size_t>(n - 1)]);
        s.colours1[n - 1] = colourOf(text(at + 1, kWhite));
        s.colours2[n - 1] = colourOf(text(at + 2, kWhite));
    }
    if (stored)
        *stored = texts;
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

void writeGeneralSettings(const GeneralSettings& s, ShownGeneralSettings* shown) {
    const QList<Key> keys = generalKeys();
    const QStringList texts = textsOf(s);
    const QStringList shownTexts = shown ? textsOf(shown->boxes) : QStringList();
    // A working copy: shown itself is not touched until the commit has succeeded.
    StoredGeneralTexts nowStored = shown ? shown->stored : StoredGeneralTexts();
    // A list of another length cannot be matched to the keys by index, so every key is then taken
    // as missing from the store.
    if (shown && nowStored.size() != keys.size())
        nowStored = StoredGeneralTexts(keys.size());
    auto asStored = [](const QString& t) {
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    };
    jet::Database& db = foundation::ConfigDatabase();
    db.beginTrans();
    try {
        for (int i = 0; i < keys.size(); ++i) {
            const Key& k = keys[i];
            // The current store text is passed as a function, so any read of it happens inside
            // this write transaction. A skipped key keeps its earlier entry in nowStored.
            if (shown && !textToWrite(texts[i], shownTexts[i], asStored(texts[i]), nowStored[i],
                                      [&] { return storedText(k); }))
                continue;
            WriteConfigValue(k.section, k.item, texts[i]);
            nowStored[i] = asStored(texts[i]);
        }
        db.commitTrans();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (shown) {
        // The boxes are kept as typed, empty ones included, because textsOf() fills them again at
        // the next comparison.
        shown->boxes = s;
        shown->stored = nowStored;
    }
}

void SaveSettings(const GeneralSettings& s, calendar::CalendarControl& calendar,
                  ShownGeneralSettings* shown) {
    writeGeneralSettings(s, shown);
    // Bounded before narrowing: "40000" gives 32767, where a bare cast to 16 bits would give
    // -25536.
    const std::int32_t minutes = text::valInt(s.duration);
    foundation::program().DefaultDuration =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(minutes, INT16_MIN, INT16_MAX));
    const auto open = text::parseTime(s.opening);
    const auto close = text::parseTime(s.closing);
    calendar::CalendarView& view = *calendar.activeView();
    view.setDayViewHours(open ? *open : view.dayViewOpeningTime(),
                         close ? *close : view.dayViewClosingTime());
    // Runs after the commit because the labels are built from the store, not from s; they
    // therefore also show values another workstation saved and this save left alone.
    mainwindow::buildEventLabels(calendar.dataProvider()->labels(), &ReadConfigValue,
                                 mainwindow::LabelNames::AfterSave);
    calendar.labelsChanged();
}

} // namespace cadrelle::settings
