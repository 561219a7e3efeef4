#pragma once
// The data-provider chooser, "Select data provider and data file": the user
// picks one of five kinds of calendar store and types its data file or
// connection text; the dialog remembers the text of each kind per user and
// gives its caller the provider type and the calendar's connection string.
// Its texts are in English.
//
// Types (the numbering of frmMain's OpenProvider): 1 the memory store saved
// to an XML file, 2 the Access (Events.mdb) store, 3 MAPI, 4 SQL Server, 5
// MySQL. Per-user values: application "Cadrelle", section "Provider", keys
// "Memory" (default "events.xml"), "Access" ("events.mdb"), "MAPI" (""),
// "SQLServer" ("DSN=Calendar_SQLServer") and "MySQL" ("DSN=Calendar_MySQL");
// OK also writes "Active" (the type shown) and "ActivePath" (its text),
// which nothing reads.
//
// Use: set m_eActiveDataProvider to the type of the store open now (the
// dialog starts on it), showModal(owner); then read Cancelled and, when it
// is false, ProviderType() and ConnectionString(), which keep the values of
// the last use after the dialog has closed. The dialog counts in the
// modal-forms counter while it is loaded.
//
// Decisions of this implementation:
// - The window's close box is Cancel: Cancelled becomes true and nothing
//   is written, as "Cancel" does.
// - A password in a connection text serves the opening that follows, but
//   is never written to the per-user settings, "ActivePath" included: the
//   stored text is calendar::connectionWithoutPassword of what was typed
//   (ConnectionString.h says which keys name a password), and the user
//   types the password again next time.
// - The data file of types 1 and 2 is joined to the program folder with
//   "/".

#include "platform/forms/Form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace cadrelle::databases {

class frmCalendarDataChooser : public forms::Form {
    Q_OBJECT
  public:
    frmCalendarDataChooser();

    // The type of the entry shown at the last close (0 when none).
    int ProviderType() const;
    // The calendar's connection string for that entry ("" when none).
    QString ConnectionString() const;
    // True when the dialog ended by Cancel (or its close box).
    bool Cancelled = false;
    // Set by the caller before showing: the type of the store open now.
    int m_eActiveDataProvider = 0;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;

  private:
    struct ProviderEntry {
        int type = 0;
        QString topText;
        QString bottomText;
        QString value;
    };
    // The position (1 to 5) of the first entry of that type, 0 for none.
    int positionOf(int type) const;
    void showEntry(int type);
    void storeTextBox();
    void optionClicked(int type);
    void okClicked();
    void cancelClicked();

    ProviderEntry entries_[6]; // positions 1 to 5
    int shownType_ = 0;
    bool updating_ = false;
    QRadioButton* options_[6] = {};
    QLabel* txtLabelTop = nullptr;
    QLineEdit* txtConnectionStr = nullptr;
    QLabel* txtLabelBottom = nullptr;
    QWidget* btnOK = nullptr;
    QWidget* btnCancel = nullptr;
};

} // namespace cadrelle::databases
