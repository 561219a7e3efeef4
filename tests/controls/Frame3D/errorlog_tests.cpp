// The frame's error report: box text, log line and file.
#include "controls/Frame3D/ErrorLog.h"

#include "TestSupport.h"
#include "platform/activex/ActiveXError.h"
#include "platform/ui/RecordingUi.h"

#include <gtest/gtest.h>

using namespace cadrelle::frame3d;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;

namespace {

// Sends the log to a fresh folder through XDG_DATA_HOME and collects error boxes as pairs of text
// and title, so each test can check both outlets of a report. The hook captures this fixture, so
// TearDown must take it out before the fixture goes.
class ErrorLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        setErrorBoxHook([this](const QString& text, const QString& title) {
            boxes.append({text, title});
        });
    }
    void TearDown() override {
        setErrorBoxHook({});
        qunsetenv("XDG_DATA_HOME");
    }
    // Empty when no log was written, since readBytes gives nothing for a file it cannot open.
    QByteArray logBytes() const { return readBytes(data.path() + "/Cadrelle/ErrorLog.txt"); }

    TempFolder data;
    QList<QPair<QString, QString>> boxes;
};

} // namespace

TEST(ErrorLogText, MessageLeavesOutEmptyParts) {
    EXPECT_EQ(errorMessageText("13", "Type mismatch", "Bevelon", "UserControl_ReadProperties"),
              "Error occured: 13\r\nDescription: Type mismatch\r\nModule: Bevelon\r\n"
              "Function: UserControl_ReadProperties");
    // The first line stays even without a number, and keeps its CR LF; the other parts vanish with
    // their labels when empty. The function comes last and has no line end.
    EXPECT_EQ(errorMessageText("", "", "", ""), "Error occured: \r\n");
    EXPECT_EQ(errorMessageText("", "Overflow", "", "DrawFlood"),
              "Error occured: \r\nDescription: Overflow\r\nFunction: DrawFlood");
}

// The fields are date, number, description, module, function, version, user and machine. Quotes
// inside a description are not doubled, so a reader cannot split such a line on quotes alone.
TEST(ErrorLogText, LineHasEightFieldsAndNoEscaping) {
    const QDateTime when(QDate(2026, 3, 9), QTime(7, 5, 3));
    EXPECT_EQ(
        errorLogLine(when, "6", "Say \"no\"", "Bevelon", "UserControl_Resize", "anne", "POSTE1"),
        "#2026-03-09 07:05:03#,\"6\",\"Say \"no\"\",\"Bevelon\",\"UserControl_Resize\","
        "\"Bevelon v1.0.0\",\"anne\",\"POSTE1\"\r\n");
    // Unlike the box text, the line keeps its empty fields as a pair of quotes, so the later ones
    // hold their places.
    EXPECT_TRUE(
        errorLogLine(when, "", "", "", "", "", "").startsWith("#2026-03-09 07:05:03#,\"\","));
}

TEST_F(ErrorLogTest, WithoutMessageOnlyTheLineIsAppended) {
    // The user field is taken from this variable, and the accent shows how the text is encoded in
    // the file.
    qputenv("username", "secrétaire");
    LogError(false, "6", "Overflow", "Bevelon", "UserControl_Resize");
    LogError(false, "", "Dépassement", "Bevelon", "DrawFlood");
    qunsetenv("username");
    EXPECT_TRUE(boxes.isEmpty());
    const QList<QByteArray> lines = logBytes().split('\n');
    // Splitting on LF gives an empty third piece after the last line end; a second call that
    // overwrote the first line would leave two pieces.
    ASSERT_EQ(lines.size(), 3); // two lines, each ended by CR LF
    // The log is Latin-1: é is the single byte E9, where UTF-8 would give two.
    EXPECT_TRUE(lines[0].contains(",\"6\",\"Overflow\",\"Bevelon\",\"UserControl_Resize\","
                                  "\"Bevelon v1.0.0\",\"secr\xE9taire\","));
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_TRUE(lines[1].contains(",\"\",\"D\xE9passement\",\"Bevelon\",\"DrawFlood\","));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(ErrorLogTest, WithMessageTheBoxComesFirst) {
    LogError(true, "13", "Type mismatch", "Bevelon", "UserControl_ReadProperties");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].second, "Bevelon - ERROR");
    EXPECT_TRUE(boxes[0].first.startsWith("Error occured: 13\r\n"));
    EXPECT_TRUE(logBytes().contains("\"13\",\"Type mismatch\""));
}

TEST_F(ErrorLogTest, DefaultBoxGoesThroughTheUserInterfaceService) {
    // With no hook set, the box goes to the user interface service, where the recorder declared
    // next catches it instead of a real message box.
    setErrorBoxHook({});
    cadrelle::ui::RecordingUi ui;
    LogError(true, "6", "Overflow", "Bevelon", "UserControl_InitProperties");
    const auto messages = ui.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Bevelon - ERROR");
    EXPECT_EQ(messages[0].style, cadrelle::ui::vbOKOnly + cadrelle::ui::vbCritical);
    EXPECT_EQ(messages[0].text,
              errorMessageText("6", "Overflow", "Bevelon", "UserControl_InitProperties"));
}

// A folder cannot be made beneath a plain file, whatever the account's rights. LogError must still
// return normally and show its box.
TEST_F(ErrorLogTest, AnUnwritableLogIsPassedOver) {
    // The data folder is a file: the log's folder cannot be made.
    const QString blocker = data.file("blocker");
    cadrelle::testing::writeBytes(blocker, "x");
    qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
    LogError(true, "6", "Overflow", "Bevelon", "UserControl_WriteProperties");
    EXPECT_EQ(boxes.size(), 1);
}

// A step that throws returns false and is logged under the trap's function name; the exception
// goes no further, so the next step runs and returns true. The trap's false argument keeps the box
// away.
TEST_F(ErrorLogTest, TrapLogsAndGoesOn) {
    ErrorTrap trap(false, "DrawBevelInner");
    int reached = 0;
    EXPECT_FALSE(trap.step([] { throw cadrelle::activex::ActiveXError(6, "Overflow"); }));
    EXPECT_TRUE(trap.step([&] { ++reached; }));
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(logBytes().contains(",\"6\",\"Overflow\",\"Bevelon\",\"DrawBevelInner\","));
}
