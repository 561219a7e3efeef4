// Hidden tabs of a tab strip stay out of reach: their access keys select
// nothing (the identity forms hide their correspondents and free-field tabs).

#include "platform/forms/TabStrip.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using cadrelle::forms::TabStrip;

TEST(TabStrip, AccessKeysOfHiddenTabsSelectNothing) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new TabStrip(&window);
    layout->addWidget(tabs);
    auto* box = new QLineEdit(tabs->addPage("    &Identité"));
    tabs->addPage("   &Fiche");
    tabs->addPage("   &Correspondants");
    tabs->addPage("   Champs &Libres");
    tabs->setTabVisible(2, false);
    tabs->setTabVisible(3, false);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(box, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(tabs->Tab(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(tabs->Tab(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(tabs->Tab(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(tabs->Tab(), 0);
    // Shown again, a tab answers its key again.
    tabs->setTabVisible(2, true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(tabs->Tab(), 2);
}
