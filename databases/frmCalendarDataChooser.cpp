/*
 * Runs a dialog in which five kinds of data source share one text box. onLoad fills entries_ from
 * the user's settings, and showEntry puts one entry on screen and records it in shownType_. Before
 * another entry is shown or OK saves, storeTextBox copies the box back into the entry it belongs
 * to. ProviderType and ConnectionString read entries_ and shownType_, not the controls, so they
 * still answer once the window is gone.
 */
#include "databases/frmCalendarDataChooser.h"

#include "platform/activex/UserControl.h"
#include "platform/calendar/store/ConnectionString.h"

#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"
#include "platform/settings/UserSettings.h"
#include "platform/text/Files.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace cadrelle::databases {

namespace {

const QString App = QStringLiteral("Cadrelle");
const QString Section = QStringLiteral("Provider");

// One row per kind: the option button's name, its caption and side tag, the texts above and below
// the text box, then the settings key and the default text.
struct Kind {
    const char* option;
    const char* caption;
    const char* tag;
    const char* top;
    const char* bottom;
    const char* key;
    const char* value;
};

// Row 0 is left empty so that the index is the type number, 1 to 5. Reordering rows would attach
// captions and settings keys to the wrong types in ConnectionString.
const Kind kinds[6] = {
    {},
    {"rdDP_Memory", "Use Memory data provider", "Built-in",
     "XML (binary) data file:", "Load/Save events when app Start/Exit.", "Memory", "events.xml"},
    {"rdDP_Access", "Use DataBase data provider (MS Access)", "Built-in", "DataBase file (*.mdb):",
     "Load/Save events on the fly (when we need show or change data).", "Access", "events.mdb"},
    {"rdDP_MAPI", "Use MAPI data provider (Outlook)", "Built-in", "",
     "Work with events from your Outlook calendar.", "MAPI", ""},
    {"rdDP_SQLServer", "Use SQL Server data provider", "Custom", "Connection string:", "",
     "SQLServer", "DSN=Calendar_SQLServer"},
    {"rdDP_MySQL", "Use MySQL data provider", "Custom", "Connection string:", "", "MySQL",
     "DSN=Calendar_MySQL"},
};

// Strips any trailing slashes and adds one back, so "C:/App" and "C:/App/" both give "C:/App/",
// and a bare "/" stays "/".
QString programFolderSlash() {
    QString folder = text::programFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/');
}

} // namespace

frmCalendarDataChooser::frmCalendarDataChooser()
    : Form(QStringLiteral("frmCalendarDataChooser"), Counting::Counted) {}

void frmCalendarDataChooser::design(forms::FormWindow& w) {
    using forms::TwipsRect;
    w.setWindowTitle(QStringLiteral("Select data provider and data file"));
    w.setClientSizeTwips(7710, 3630);
    for (int t = 1; t <= 5; ++t) {
        // Rows are 330 twips apart: the fifth starts at 1440 and ends at 1740, clear of the label
        // at 1830.
        const double top = 120 + (t - 1) * 330;
        options_[t] =
            forms::addOption(&w, QString::fromLatin1(kinds[t].option),
                             QString::fromLatin1(kinds[t].caption), TwipsRect{240, top, 4200, 300});
        // Set from the code, an option button keeps what it is given.
        options_[t]->setAutoExclusive(false);
        QLabel* tag =
            forms::addLabel(&w, QStringLiteral("lblTag%1").arg(t),
                            QString::fromLatin1(kinds[t].tag), TwipsRect{4560, top, 1200, 300});
        forms::setForeColor(tag, t <= 3 ? 0xFF0000u : 0x000080u); // blue, dark red
        // With auto-exclusion off, a click on the option already checked unchecks it. That also
        // fires toggled, and showEntry checks it again without losing the typed text.
        connect(options_[t], &QRadioButton::toggled, this, [this, t] { optionClicked(t); });
    }
    txtLabelTop = forms::addLabel(&w, QStringLiteral("txtLabelTop"), QString(),
                                  TwipsRect{240, 1830, 7095, 255});
    txtConnectionStr =
        forms::addTextBox(&w, QStringLiteral("txtConnectionStr"), TwipsRect{240, 2100, 7095, 315});
    txtLabelBottom = forms::addLabel(&w, QStringLiteral("txtLabelBottom"), QString(),
                                     TwipsRect{240, 2460, 7095, 255});
    btnOK = forms::addKnobwell(&w, QStringLiteral("btnOK"), QStringLiteral("OK"),
                               TwipsRect{4800, 3000, 1335, 420});
    btnCancel = forms::addKnobwell(&w, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                                   TwipsRect{6240, 3000, 1335, 420});
    forms::setDefaultButton(btnOK);
    forms::setCancelButton(btnCancel);
    forms::onClick(btnOK, this, [this] { okClicked(); });
    forms::onClick(btnCancel, this, [this] { cancelClicked(); });
}

void frmCalendarDataChooser::onLoad() {
    Cancelled = false;
    // Text typed in an earlier use and then cancelled is dropped here, since each entry is read
    // afresh from the settings.
    for (int t = 1; t <= 5; ++t) {
        entries_[t] = {t, QString::fromUtf8(kinds[t].top), QString::fromUtf8(kinds[t].bottom),
                       settings::getSetting(App, Section, QString::fromLatin1(kinds[t].key),
                                            QString::fromUtf8(kinds[t].value))};
    }
    showEntry(m_eActiveDataProvider);
}

int frmCalendarDataChooser::positionOf(int type) const {
    for (int p = 1; p <= 5; ++p)
        if (entries_[p].type == type)
            return p;
    return 0;
}

void frmCalendarDataChooser::showEntry(int type) {
    const int position = positionOf(type);
    // A type without an entry, such as 0, shows a blank entry with the box and labels disabled and
    // no option checked.
    const ProviderEntry entry = position ? entries_[position] : ProviderEntry{};
    // setChecked emits toggled at once. Without this flag optionClicked would run in the middle of
    // the switch and store the box again.
    updating_ = true;
    for (int t = 1; t <= 5; ++t)
        options_[t]->setChecked(t == type);
    updating_ = false;
    txtLabelTop->setEnabled(position != 0);
    txtConnectionStr->setEnabled(position != 0);
    txtLabelBottom->setEnabled(position != 0);
    txtLabelTop->setText(entry.topText);
    txtLabelBottom->setText(entry.bottomText);
    txtConnectionStr->setText(entry.value);
    shownType_ = type;
}

// Does nothing when no entry is shown, as position 0 counts as false.
void frmCalendarDataChooser::storeTextBox() {
    if (const int position = positionOf(shownType_))
        entries_[position].value = txtConnectionStr->text();
}

void frmCalendarDataChooser::optionClicked(int type) {
    if (updating_)
        return;
    // Must come before showEntry, which overwrites the box. Type "a.xml" under type 1, click type
    // 2, and returning to type 1 shows "a.xml" again.
    storeTextBox();
    showEntry(type);
}

void frmCalendarDataChooser::okClicked() {
    storeTextBox();
    // Position and row number agree because onLoad puts type t at position t. The password is
    // removed only from the saved copy; the entry keeps it for ConnectionString.
    for (int p = 1; p <= 5; ++p)
        settings::saveSetting(App, Section, QString::fromLatin1(kinds[p].key),
                              calendar::connectionWithoutPassword(entries_[p].value));
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    const int position = positionOf(shownType_);
    settings::saveSetting(App, Section, QStringLiteral("Active"), QString::number(shownType_));
    settings::saveSetting(App, Section, QStringLiteral("ActivePath"),
                          position ? calendar::connectionWithoutPassword(entries_[position].value)
                                   : QString());
    Cancelled = false;
    unload();
}

void frmCalendarDataChooser::cancelClicked() {
    Cancelled = true;
    unload();
}

// Only the close box needs handling here: the OK and Cancel handlers set Cancelled themselves
// before they unload.
void frmCalendarDataChooser::onQueryUnload(bool&, forms::UnloadMode mode) {
    if (mode == forms::UnloadMode::FromControlMenu)
        Cancelled = true;
}

int frmCalendarDataChooser::ProviderType() const {
    const int position = positionOf(shownType_);
    return position ? entries_[position].type : 0;
}

QString frmCalendarDataChooser::ConnectionString() const {
    const int position = positionOf(shownType_);
    if (!position)
        return {};
    const QString& value = entries_[position].value;
    switch (entries_[position].type) {
    case 1:
        // With the program folder C:/App and the text "events.xml" this gives Provider=XML;Data
        // Source='C:/App/events.xml';Encoding=iso-8859-1;
        return QStringLiteral("Provider=XML;Data Source='") + programFolderSlash() + value +
               QStringLiteral("';Encoding=iso-8859-1;");
    case 2:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='") +
               programFolderSlash() + value + QStringLiteral("';");
    case 3:
        // MAPI takes no file or server, so whatever the box holds is left out.
        return QStringLiteral("Provider=MAPI;");
    default:
        // Types 4 and 5 differ only in their text, for instance
        // Provider=Custom;DSN=Calendar_MySQL.
        return QStringLiteral("Provider=Custom;") + value;
    }
}

} // namespace cadrelle::databases
