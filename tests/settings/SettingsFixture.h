#pragma once
// The agenda program's main window on a real agenda folder (Agenda.ini,
// Config.mdb, Events.mdb), with the settings dialogs plugged in, message
// boxes recorded and the colour dialog answered by the test.

#include "AgendaFixture.h"
#include "ModalScript.h"

#include "mainwindow/frmMain.h"
#include "platform/forms/Printers.h"
#include "platform/ui/RecordingUi.h"
#include "settings/SettingsValues.h"

#include <QDate>
#include <QTime>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace cadrelle::testing {

// One row of Regles as the tests write and read it.
struct Rule {
    int compteur = 0;
    int day = 2; // JourNumero
    QDate from{2025, 1, 1};
    QDate to{2025, 12, 31};
    QTime start{8, 0};
    QTime end{12, 0};
    int week = 3;
    int practitioner = 1;
    int type = 0;
    QString typeText = QStringLiteral("Consultation");
    std::int32_t colour = 0xC0FFFF;
    QString practitionerName = QStringLiteral("Dr Martin");
};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a rule to Regles of Config.mdb (one statement); its Compteur.
    int addRule(const Rule& rule);
    // Every rule of Regles, Compteur order.
    QList<Rule> rules();
    // The Ini value, or "<missing>".
    QString ini(const QString& section, const QString& item);

    using Action = std::function<void(QWidget*)>;
    // Opens the settings dialog through the main window's call (on tab
    // `tab` when given) and runs the actions, the first on the dialog, each
    // further one on the next modal window that comes up; the count of
    // modal windows is back at 0 afterwards.
    void showSettings(std::initializer_list<Action> actions, int tab = -1);
    void showSettings(const std::vector<Action>& actions, int tab = -1);
    // The same for the advanced options.
    void showAdvanced(const Action& action);

    // The colour the colour dialog answers next (nothing: cancel).
    std::optional<std::uint32_t> chosenColour;

    AgendaFolder folder;
    std::unique_ptr<ui::RecordingUi> ui;
    std::unique_ptr<mainwindow::frmMain> main;
};

// The same with two printers on the print system, "Bureau" and "Ticket 80",
// for the advanced options.
class AdvancedOptionsTest : public SettingsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The key of [Cabinet] in Agenda.ini.
    QString agendaIni(const char* key) { return folder.readIni("Cabinet", key); }

    std::unique_ptr<forms::PdfPrinters> printers;
};

// Presses a button by name (a Knobwell or a Qt button) in window.
void press(QWidget* window, const QString& name);
// The child of window by name (fails the test when missing).
template <typename W = QWidget> W* child(QWidget* window, const QString& name) {
    return childOf<W>(window, name);
}
// Sets a masked box's text as typed.
void type(QWidget* window, const QString& box, const QString& text);
// Chooses an option button.
void choose(QWidget* window, const QString& option);
// The text of a box or list by name (Designer.h textOf), and setting it.
QString textIn(QWidget* window, const QString& control);
void setTextIn(QWidget* window, const QString& control, const QString& text);

} // namespace cadrelle::testing
