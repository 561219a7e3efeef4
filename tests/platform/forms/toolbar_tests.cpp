// The indexed tool bar: slots by index, clicks with their index, enabled
// state per index, one pressed button per group, images by key.
#include "platform/forms/IndexedToolBar.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using cadrelle::forms::IndexedToolBar;
using cadrelle::forms::ToolButtonSpec;
using cadrelle::forms::ToolSeparator;

namespace {

// Two groups and a plain button around separators:
// 1 2 (group 1, 2 pressed) | 4 plain | 6 7 (group 2, none pressed)
QList<ToolButtonSpec> sample() {
    QList<ToolButtonSpec> s;
    s.append({1, "Jour", "1.32", 1, false, 0});
    s.append({1, "Semaine", "5.32", 1, true, 0});
    s.append({ToolSeparator, {}, {}, 0, false, 16});
    s.append({1, "Couper", "couper.32", 0, false, 0});
    s.append({ToolSeparator, {}, {}, 0, false, 0});
    s.append({1, "A", "impr.32", 2, false, 0});
    s.append({1, "B", "no-such-image", 2, false, 0});
    return s;
}

std::vector<int> clicked(const QSignalSpy& spy) {
    std::vector<int> out;
    for (const QList<QVariant>& args : spy)
        out.push_back(args.at(0).value<std::int16_t>());
    return out;
}

} // namespace

TEST(IndexedToolBar, SlotsByIndex) {
    IndexedToolBar bar;
    bar.setButtons(sample());
    ASSERT_EQ(bar.buttonCount(), 7);
    EXPECT_EQ(bar.buttonToolTip(4), "Couper");
    EXPECT_EQ(bar.buttonAction(4)->toolTip(), "Couper");
    EXPECT_EQ(bar.buttonImageKey(2), "5.32");
    EXPECT_TRUE(bar.isSeparator(3));
    EXPECT_EQ(bar.buttonAction(3), nullptr);
    EXPECT_EQ(bar.buttonWidget(3)->width(), 16);
    EXPECT_FALSE(bar.isSeparator(8));
    EXPECT_EQ(bar.buttonWidget(0), nullptr);
    EXPECT_EQ(bar.buttonWidget(8), nullptr);
    EXPECT_EQ(bar.buttonToolTip(8), "");

    EXPECT_TRUE(bar.buttonEnabled(4));
    bar.setButtonEnabled(4, false);
    EXPECT_FALSE(bar.buttonEnabled(4));
    EXPECT_FALSE(bar.buttonWidget(4)->isEnabled());
    bar.setButtonEnabled(99, true); // ignored
    EXPECT_FALSE(bar.buttonEnabled(99));
    EXPECT_FALSE(bar.buttonEnabled(-1));

    // A button's look changes in place; separators keep theirs.
    bar.setButtonLook(4, "Rafraichir...", "Rafraichir");
    EXPECT_EQ(bar.buttonToolTip(4), "Rafraichir...");
    EXPECT_EQ(bar.buttonAction(4)->toolTip(), "Rafraichir...");
    EXPECT_EQ(bar.buttonImageKey(4), "Rafraichir");
    EXPECT_FALSE(bar.buttonAction(4)->icon().isNull());
    bar.setButtonLook(3, "x", "1.32");
    EXPECT_EQ(bar.buttonToolTip(3), "");

    // Setting the slots again replaces them.
    bar.setButtons(sample().mid(0, 2));
    EXPECT_EQ(bar.buttonCount(), 2);
    EXPECT_EQ(bar.buttonAction(4), nullptr);
}

TEST(IndexedToolBar, ClicksCarryTheIndexAndGroupsKeepOnePressed) {
    IndexedToolBar bar;
    bar.setButtons(sample());
    bar.resize(600, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &IndexedToolBar::buttonClick);
    EXPECT_TRUE(bar.buttonPressed(2));
    EXPECT_FALSE(bar.buttonPressed(1));

    QTest::mouseClick(bar.buttonWidget(1), Qt::LeftButton);
    EXPECT_TRUE(bar.buttonPressed(1));
    EXPECT_FALSE(bar.buttonPressed(2));
    QTest::mouseClick(bar.buttonWidget(1), Qt::LeftButton); // a pressed one stays pressed
    EXPECT_TRUE(bar.buttonPressed(1));
    QTest::mouseClick(bar.buttonWidget(6), Qt::LeftButton); // the other group
    EXPECT_TRUE(bar.buttonPressed(6));
    EXPECT_TRUE(bar.buttonPressed(1));
    QTest::mouseClick(bar.buttonWidget(4), Qt::LeftButton);
    EXPECT_FALSE(bar.buttonPressed(4)); // plain buttons never stay pressed
    EXPECT_EQ(clicked(spy), (std::vector<int>{1, 1, 6, 4}));
    EXPECT_EQ(spy.at(0).at(1).toString(), "");

    // A disabled button answers neither the mouse nor clickButton.
    spy.clear();
    bar.setButtonEnabled(4, false);
    QTest::mouseClick(bar.buttonWidget(4), Qt::LeftButton);
    bar.clickButton(4);
    EXPECT_TRUE(spy.isEmpty());

    // Separators and indexes outside the bar are reported with their index.
    bar.clickButton(3);
    bar.clickButton(17);
    bar.clickButton(7); // a group button becomes the pressed one
    EXPECT_EQ(clicked(spy), (std::vector<int>{3, 17, 7}));
    EXPECT_TRUE(bar.buttonPressed(7));
    EXPECT_FALSE(bar.buttonPressed(6));
}

TEST(IndexedToolBar, ImagesComeFromTheIconResourceByKey) {
    for (const char* key : {"1.32", "5.32", "7.32", "31.32", "couper.32", "copier.32", "coller.32",
                            "Ouvrir", "MiseEnPage.32", "Preview32", "impr.32"}) {
        const QIcon icon = IndexedToolBar::iconForKey(key);
        ASSERT_FALSE(icon.isNull()) << key;
        const QImage image = icon.pixmap(32, 32).toImage();
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 100) << key; // an image, not an empty square
    }
    EXPECT_TRUE(IndexedToolBar::iconForKey("no-such-image").isNull());
    EXPECT_TRUE(IndexedToolBar::iconForKey("").isNull());
    // The images differ from one another.
    EXPECT_NE(IndexedToolBar::iconForKey("1.32").pixmap(32, 32).toImage(),
              IndexedToolBar::iconForKey("5.32").pixmap(32, 32).toImage());
    // Drawn at the size a bar asks for, and greyed when disabled.
    const QIcon icon = IndexedToolBar::iconForKey("1.32");
    EXPECT_EQ(icon.pixmap(28, 28).size(), QSize(28, 28));
    EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
    EXPECT_NE(icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage(),
              icon.pixmap(QSize(32, 32)).toImage());
}
