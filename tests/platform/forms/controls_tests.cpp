// The general controls of the forms: lists with item data and no choice,
// option groups, masked boxes (typed, pasted, set, empty), tab strips,
// control arrays. Handlers run alike when the user or the code changes a
// value.
#include "platform/forms/ControlArray.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Lists.h"
#include "platform/forms/MaskedEdit.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/TabStrip.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace cadrelle::forms;

// Each test builds its own widgets, drives them through the forms functions or with simulated
// mouse and keys, then compares the value read back with the signals recorded on the way. The
// spies and handlers are attached after the set-up, so their counts cover only the steps that
// follow. Within a test the steps build on one another: an expectation often relies on the choice
// or text left by an earlier line, so moving a step can change later results.
TEST(Lists, ItemDataNoChoiceAndHandlersFromCode) {
    QWidget w;
    QComboBox* combo = newComboBox(&w, ComboStyle::DropDownList);
    EXPECT_EQ(addItem(combo, "Praticien 1:Consultation", 0), 0);
    EXPECT_EQ(addItem(combo, "Praticien 2:Visite", 9), 1);
    EXPECT_EQ(listIndex(combo), -1) << "adding entries chooses none";
    EXPECT_EQ(comboText(combo), "");
    QList<int> picks;
    onPick(combo, &w, [&](int i) { picks.append(i); });
    setListIndex(combo, 1);
    // The handler is connected after both entries are added, so the list holds exactly the one
    // report made by setListIndex.
    EXPECT_EQ(picks, QList<int>{1});
    EXPECT_EQ(itemData(combo, listIndex(combo)), 9);
    EXPECT_EQ(findItemData(combo, 9), 1);
    EXPECT_EQ(findItemData(combo, 17), -1);
    // Index 5 is past the two entries and reads as 0, the same value the first entry really
    // carries, so a 0 alone does not prove that an entry exists.
    EXPECT_EQ(itemData(combo, 5), 0);
    setListIndex(combo, 7); // out of range: no choice, never a crash
    EXPECT_EQ(listIndex(combo), -1);
    // Losing the choice is reported too, as -1, so a handler that uses its argument as an index
    // must allow for it.
    EXPECT_EQ(picks, (QList<int>{1, -1}));
    // In this style the text only selects: a text equal to an entry chooses it, and one that
    // matches none drops the choice, here index 1, instead of keeping it.
    setComboText(combo, "Praticien 2:Visite");
    EXPECT_EQ(listIndex(combo), 1);
    setComboText(combo, "Autre");
    EXPECT_EQ(listIndex(combo), -1);

    // A box with typed text keeps it when its list is emptied; no handler runs.
    QComboBox* typed = newComboBox(&w, ComboStyle::DropDownCombo);
    EXPECT_TRUE(typed->isEditable());
    EXPECT_EQ(typed->completer(), nullptr) << "typing completes nothing";
    // This box is destroyed before the next is made, so anything the boxes shared and lost with
    // one of them would show in the check below.
    delete newComboBox(&w, ComboStyle::DropDownCombo);
    // Declared after w, the pointer deletes the box first, and Qt then takes it off w's children,
    // so w does not delete it again.
    std::unique_ptr<QComboBox> next(newComboBox(&w, ComboStyle::DropDownCombo));
    EXPECT_EQ(next->lineEdit()->completer(), nullptr) << "nor in a box made after one is gone";
    addItem(typed, "09:00:00");
    setComboText(typed, "10:35:00");
    int changes = 0;
    onPick(typed, &w, [&](int) { ++changes; });
    // Picks and text edits feed one counter, so a single zero rules out both. The connection comes
    // after setComboText, whose own change must not count.
    QObject::connect(typed, &QComboBox::editTextChanged, &w, [&] { ++changes; });
    clearList(typed);
    EXPECT_EQ(listCount(typed), 0);
    EXPECT_EQ(comboText(typed), "10:35:00");
    EXPECT_EQ(changes, 0);
    addItem(typed, "11:00:00");
    EXPECT_EQ(comboText(typed), "10:35:00") << "adding keeps the typed text";
    clearList(typed);
    addItems(typed, {"12:00:00", "12:05:00"});
    EXPECT_EQ(comboText(typed), "10:35:00") << "so does adding several";
    EXPECT_EQ(listCount(typed), 2);
    EXPECT_EQ(listIndex(typed), -1);
    EXPECT_EQ(changes, 0);
    addItems(combo, {"Praticien 3:Visite"});
    // Entries added in bulk carry no data and read as 0. This one lands at index 2, behind the two
    // entries added at the start.
    EXPECT_EQ(itemData(combo, 2), 0);
    EXPECT_EQ(comboText(combo), "") << "nor a chosen entry";

    QListWidget list(&w);
    addItem(&list, "a", 3);
    addItem(&list, "b", 4);
    EXPECT_EQ(listIndex(&list), -1);
    QList<int> rows;
    onPick(&list, &w, [&](int i) { rows.append(i); });
    setListIndex(&list, 1);
    EXPECT_EQ(itemData(&list, listIndex(&list)), 4);
    setListIndex(&list, -1);
    EXPECT_EQ(listIndex(&list), -1);
    // Only the first report is checked, so the test leaves open what a list widget reports when
    // its choice is cleared.
    EXPECT_EQ(rows.first(), 1);
}

// Qt keeps radio buttons exclusive by itself only among those with the same parent. With the
// buttons spread over two frames, unchecking weekly when daily is chosen has to come from the
// group.
TEST(OptionGroup, OneChosenHandlersOnceWhetherUserOrCode) {
    QWidget w;
    QWidget frameA(&w), frameB(&w); // buttons of one group in two parents
    auto* daily = new QRadioButton("Journalière", &frameA);
    auto* weekly = new QRadioButton("Hebdomadaire", &frameB);
    auto* monthly = new QRadioButton("Mensuelle", &frameB);
    OptionGroup group;
    group.add(daily, 1);
    group.add(weekly, 2);
    group.add(monthly, 3);
    EXPECT_EQ(group.value(), -1);
    QSignalSpy changed(&group, &OptionGroup::changed);
    group.setValue(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    daily->setChecked(true); // a button set by code is the user's choice too
    EXPECT_EQ(group.value(), 1);
    EXPECT_FALSE(weekly->isChecked());
    // Moving from 2 to 1 toggles two buttons, weekly off and daily on, yet it counts as one
    // change.
    EXPECT_EQ(changed.count(), 2);
    w.show();
    QTest::mouseClick(daily, Qt::LeftButton); // clicking the chosen one keeps it
    EXPECT_TRUE(daily->isChecked());
    QTest::mouseClick(monthly, Qt::LeftButton);
    EXPECT_EQ(group.value(), 3);
    EXPECT_EQ(changed.last().at(0).toInt(), 3);
    group.setValue(-1);
    EXPECT_EQ(group.value(), -1);
    // The three reports are setValue(2), daily set by code and the click on monthly. Clicking the
    // button already chosen adds none, and neither does clearing the group with -1.
    EXPECT_EQ(changed.count(), 3);
}

TEST(MaskedEdit, EmptyTypedPastedAndSetFromCode) {
    struct Case {
        const char* mask;
        const char* how; // "type", "paste", "set"
        const char* input;
        const char* shown;
        // The result expected from setMaskedText; only the "set" rows read it.
        bool taken;
    };
    // Typing skips what does not fit and steps over separators: in "1a2" the letter is dropped and
    // the digits give "12/__/____", and "0930" becomes "09:30:__". Setting from code is strict:
    // "1985-03-12" has its separators in the wrong places and "12/03/19851" is one character too
    // long, so both are refused and the box stays blank.
    const Case cases[] = {
        {"##/##/####", "set", "", "__/__/____", true},
        {"##/##/####", "type", "12031985", "12/03/1985", true},
        {"##/##/####", "type", "1a2", "12/__/____", true},
        {"##/##/####", "paste", "12/03/1985", "12/03/1985", true},
        {"##/##/####", "paste", "12031985", "12/03/1985", true},
        {"##/##/####", "paste", "abc", "__/__/____", false},
        {"##/##/####", "set", "12/03/1985", "12/03/1985", true},
        {"##/##/####", "set", "__/__/____", "__/__/____", true},
        {"##/##/####", "set", "12/03/____", "12/03/____", true},
        {"##/##/####", "set", "1985-03-12", "__/__/____", false},
        {"##/##/####", "set", "12/03/19851", "__/__/____", false},
        {"##:##:##", "set", "", "__:__:__", true},
        {"##:##:##", "type", "0930", "09:30:__", true},
        {"##:##:##", "set", "14:00:00", "14:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.how + " " + c.input);
        QWidget w;
        auto* box = new MaskedEdit(&w);
        box->setMask(QString::fromUtf8(c.mask));
        w.show();
        box->setFocus();
        EXPECT_EQ(box->maskedText(), MaskedEdit::emptyText(box->mask()));
        // Created after setMask, so the blank text the mask brings is not counted as a change.
        QSignalSpy changed(box, &QLineEdit::textChanged);
        const QString input = QString::fromUtf8(c.input);
        const std::string how = c.how;
        if (how == "type") {
            // The cursor goes to the first place, since typing and pasting start at the cursor.
            box->home(false);
            QTest::keyClicks(box, input);
        } else if (how == "paste") {
            QApplication::clipboard()->setText(input);
            box->home(false);
            QTest::keySequence(box, QKeySequence::Paste);
        } else {
            EXPECT_EQ(box->setMaskedText(input), c.taken);
        }
        EXPECT_EQ(box->maskedText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(textOf(box), QString::fromUtf8(c.shown));
        // Rows that end blank are left out because nothing has to change in them. The others need
        // at least one signal, not exactly one, as typing may change the text once per character.
        if (QString::fromUtf8(c.shown) != MaskedEdit::emptyText(box->mask())) {
            EXPECT_GE(changed.count(), 1) << "the Change handler runs";
        }
    }
}

TEST(MaskedEdit, ClipTextAndCompleteness) {
    MaskedEdit box;
    box.setMask("##/##/####");
    box.setMaskedText("12/03/____");
    EXPECT_EQ(box.clipText(), "1203");
    EXPECT_FALSE(box.isComplete());
    box.setMaskedText("12/03/1985");
    EXPECT_TRUE(box.isComplete());
    // The table above sets "" only on blank boxes; here it has to clear a full one.
    box.setMaskedText("");
    EXPECT_EQ(box.maskedText(), "__/__/____");
}

TEST(TabStrip, TabsShownByCodeOrClickRunClickWithThePreviousTab) {
    TabStrip tabs;
    tabs.addPage("Général", "pageGeneral");
    tabs.addPage("Calendrier");
    tabs.addPage("Caché");
    QSignalSpy click(&tabs, &TabStrip::Click);
    tabs.setTab(1);
    ASSERT_EQ(click.count(), 1);
    // The signal carries the tab being left, 0, and not the new one, which Tab() already gives.
    EXPECT_EQ(click.at(0).at(0).toInt(), 0);
    tabs.setTabVisible(2, false);
    tabs.setTab(2);
    EXPECT_EQ(tabs.Tab(), 1) << "a hidden tab cannot be shown";
    tabs.setTabVisible(1, false);
    EXPECT_EQ(tabs.Tab(), 0) << "hiding the shown tab shows the first visible one";
    EXPECT_EQ(tabs.page(0)->objectName(), "pageGeneral");
    EXPECT_EQ(tabs.TabCaption(0), "Général");
}

TEST(ControlArray, NamesIndexesAndHandlersWithTheIndex) {
    QWidget w;
    ControlArray<QLineEdit> txtBody(QStringLiteral("txtBody"));
    // The indexes have gaps on purpose: a missing index such as 1 gives null, and indexes() lists
    // just those in use.
    for (int i : {0, 3, 13})
        txtBody.add(i, new QLineEdit(&w));
    EXPECT_EQ(txtBody(3)->objectName(), "txtBody(3)");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtBody(13)"), txtBody(13));
    EXPECT_EQ(txtBody(1), nullptr);
    EXPECT_EQ(txtBody.indexOf(txtBody(13)), 13);
    EXPECT_EQ(txtBody.indexOf(&w), -1);
    EXPECT_EQ(txtBody.indexes(), (QList<int>{0, 3, 13}));
    QList<QPair<int, QString>> seen;
    // The handler gets the control's index first, then the signal's own arguments.
    txtBody.connectEach(&QLineEdit::textChanged, &w, [&](int index, const QString& t) {
        seen.append({index, t});
    });
    txtBody(3)->setText("01 02");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].first, 3);
    EXPECT_EQ(seen[0].second, "01 02");
    // The control is deleted directly, not through the array, which must notice it and drop the
    // entry: three controls become two.
    delete txtBody(0);
    EXPECT_EQ(txtBody.count(), 2);
}
