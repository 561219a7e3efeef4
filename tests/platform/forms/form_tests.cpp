// The form base: every load starts from the designed controls while the
// form's members survive; the modal-forms counter goes up at load and down
// at unload on every way of closing; Enter, Escape and key preview; printers
// and the colour dialog.
#include "ModalScript.h"

#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ColorDialog.h"
#include "platform/forms/Designer.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Printers.h"
#include "platform/text/VbColor.h"
#include "platform/ui/RecordingUi.h"

#include "TestSupport.h"

#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

using namespace cadrelle::forms;
using cadrelle::testing::ModalScript;

namespace {

// Supplies a small form with a text box, an OK button and an optional Cancel button, and counts
// what happens to it. The counts are members of the form object and not of its window, so tests
// can read them after unloading. Modal tests queue a step in a ModalScript and then call
// showModal, which runs the step while the form is open and returns once it has closed. The flags
// are read while the form loads or closes, so a test sets them beforehand. Loaded forms share one
// program-wide counter, which the tests bring back to 0.
class TestForm : public Form {
  public:
    explicit TestForm(Counting counting = Counting::Counted) : Form("frmTest", counting) {}

    int loads = 0;
    int unloads = 0;
    int activations = 0;
    int oks = 0;
    int cancels = 0;
    bool closeWhileLoading = false;
    bool refuseCloseBox = false;
    bool withCancel = true;
    QString member; // survives unloading
    QList<QChar> previewed;

    // Looked up at each call: null while the form is unloaded, and the new control after another
    // load. A pointer kept from before an unload must not be used.
    QLineEdit* txtNom() const { return control<QLineEdit>("txtNom"); }

  protected:
    // Runs at every load, so the controls and their click handlers are made anew each time. Enter
    // and Escape pressed in the text box reach the buttons through setDefaultButton and
    // setCancelButton.
    void design(FormWindow& w) override {
        w.setWindowTitle("Essai");
        w.setClientSizeTwips(4000, 2000);
        addTextBox(&w, "txtNom", {100, 100, 2000, 300});
        QWidget* ok = addKnobwell(&w, "cmdOK", "OK", {100, 900, 1200, 400});
        setDefaultButton(ok);
        onClick(ok, this, [this] {
            // Counted before unload(), which takes down the controls, including the button whose
            // handler is running.
            ++oks;
            unload();
        });
        if (withCancel) {
            QWidget* cancel = addKnobwell(&w, "cmdCancel", "Annuler", {1500, 900, 1200, 400});
            setCancelButton(cancel);
            onClick(cancel, this, [this] {
                ++cancels;
                unload();
            });
        }
    }
    void onLoad() override {
        ++loads;
        if (closeWhileLoading)
            unload();
    }
    void onActivate() override { ++activations; }
    // Refuses only a close that comes from the window itself; an unload from code passes even when
    // refuseCloseBox is set.
    void onQueryUnload(bool& cancel, UnloadMode mode) override {
        if (refuseCloseBox && mode == UnloadMode::FromControlMenu)
            cancel = true;
    }
    void onUnload() override { ++unloads; }
    // The key is passed by reference, so what is written here is what the control receives. It is
    // recorded before the replacement, so previewed holds the "§" and not the "_".
    void onKeyPress(QChar& key) override {
        previewed.append(key);
        if (key == QChar(0x00A7)) // "§"
            key = QLatin1Char('_');
    }
};

// One counter serves the whole program, so a test that left a counted form loaded would upset the
// counts of the tests after it.
int& counter() {
    return ModalFormsRunningCounter();
}

} // namespace

// One form object is loaded twice: "Dupont" sits in a control and goes with the window, while
// "kept" sits in a member and stays.
TEST(Form, EachLoadStartsFromTheDesignWhileMembersSurvive) {
    TestForm form;
    form.load();
    ASSERT_TRUE(form.isLoaded());
    form.txtNom()->setText("Dupont");
    form.member = "kept";
    QLineEdit* first = form.txtNom();
    form.unload();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.txtNom(), nullptr);
    form.load();
    EXPECT_NE(form.txtNom(), nullptr);
    EXPECT_EQ(form.txtNom()->text(), "") << "a new load shows the controls as designed";
    EXPECT_EQ(form.member, "kept");
    EXPECT_EQ(form.loads, 2);
    (void)first;
    form.unload();
}

TEST(Form, CounterUpAtLoadDownAtUnloadOnEveryWayOfClosing) {
    ASSERT_EQ(counter(), 0);
    enum class Way { Code, EnterOnDefault, EscapeOnCancel, CloseBox, OwnerGone, FormDestroyed };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {{"code", Way::Code},
                          {"Enter", Way::EnterOnDefault},
                          {"Escape", Way::EscapeOnCancel},
                          {"close box", Way::CloseBox},
                          {"owner gone", Way::OwnerGone},
                          {"form destroyed", Way::FormDestroyed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owner and form are held by pointers so that a step can destroy either one while the form
        // is still open.
        auto owner = std::make_unique<QWidget>();
        owner->show();
        auto form = std::make_unique<TestForm>();
        // Starts at -1, so a step that never ran fails the check for 1 below.
        int during = -1;
        {
            // The script has to exist before showModal, which does not return until the form has
            // closed; the step runs inside that call.
            ModalScript script;
            script.then([&](QWidget* w) {
                during = counter();
                EXPECT_EQ(w, form->window());
                QLineEdit* box = form->txtNom();
                switch (c.way) {
                case Way::Code:
                    form->unload();
                    break;
                case Way::EnterOnDefault:
                    // The key goes to the text box and not to the button, which shows that the
                    // form passes Enter on to its default button. Escape below works the same way.
                    QTest::keyClick(box, Qt::Key_Return);
                    break;
                case Way::EscapeOnCancel:
                    QTest::keyClick(box, Qt::Key_Escape);
                    break;
                case Way::CloseBox:
                    w->close();
                    break;
                case Way::OwnerGone:
                    owner.reset();
                    break;
                case Way::FormDestroyed:
                    // Destroys the form while its own showModal is still running, so after its
                    // event loop ends showModal must not touch the form's members.
                    form.reset();
                    break;
                }
            });
            // Taken beforehand, because the step may empty the smart pointer during the call.
            TestForm* raw = form.get();
            raw->showModal(owner.get());
        }
        EXPECT_EQ(during, 1);
        EXPECT_EQ(counter(), 0);
        // A destroyed form can no longer be asked, so for that case the counter checked above is
        // the evidence.
        if (form) {
            EXPECT_FALSE(form->isLoaded());
            // Whatever the way of closing, onUnload runs exactly once, and a button's count rises
            // only when its own key closed the form.
            EXPECT_EQ(form->unloads, 1);
            EXPECT_EQ(form->oks, c.way == Way::EnterOnDefault ? 1 : 0);
            EXPECT_EQ(form->cancels, c.way == Way::EscapeOnCancel ? 1 : 0);
        }
        // No event loop runs between the cases, so deletions postponed with deleteLater are
        // carried out here, before the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Form, ClosingItselfWhileLoadingIsNotCountedAndUncountedFormsLeaveTheCounter) {
    TestForm selfClosing;
    selfClosing.closeWhileLoading = true;
    // onLoad unloads the form before it is shown, so showModal must notice this and not wait for a
    // window that will never close. onUnload still runs once.
    selfClosing.showModal(nullptr); // returns at once
    EXPECT_FALSE(selfClosing.isLoaded());
    EXPECT_EQ(selfClosing.unloads, 1);
    EXPECT_EQ(counter(), 0);

    TestForm chooser(Form::Counting::NotCounted);
    chooser.load();
    EXPECT_EQ(counter(), 0);
    chooser.unload();
    EXPECT_EQ(counter(), 0);
}

TEST(Form, QueryUnloadKeepsTheFormAndEscapeOrCloseDoNothingWithoutTheirButton) {
    TestForm form;
    form.refuseCloseBox = true;
    form.load();
    form.window()->show();
    form.window()->close();
    EXPECT_TRUE(form.isLoaded());
    // The refused close leaves the form counted, so loading the second form below takes the
    // counter to 2.
    EXPECT_EQ(counter(), 1);

    TestForm bare;
    // Set before load(), because design() reads it when it decides whether to add the button.
    bare.withCancel = false;
    bare.load();
    bare.window()->setCloseBox(false);
    bare.window()->show();
    QTest::keyClick(bare.txtNom(), Qt::Key_Escape);
    bare.window()->close();
    EXPECT_TRUE(bare.isLoaded()) << "no cancel button and no close box: only code closes it";
    EXPECT_EQ(counter(), 2);
    bare.unload();
    // The refusal covers only the close box, so this unload from code goes through and the counter
    // returns to 0.
    form.unload(UnloadMode::FromCode, true);
    EXPECT_EQ(counter(), 0);
}

// A window without a close box can still be told to close, which close() imitates here. With no
// action set, the cancel button's handler runs and unloads the form; with an action, the action
// runs instead and the form stays until code unloads it.
TEST(Form, WithoutACloseBoxAWindowManagersCloseRunsTheCloseActionOrTheCancelButton) {
    TestForm withCancel;
    withCancel.load();
    withCancel.window()->setCloseBox(false);
    EXPECT_FALSE(withCancel.window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    withCancel.window()->show();
    withCancel.window()->close();
    EXPECT_FALSE(withCancel.isLoaded());
    EXPECT_EQ(withCancel.cancels, 1);

    TestForm withAction;
    withAction.withCancel = false;
    withAction.load();
    int actions = 0;
    withAction.window()->setCloseBox(false);
    withAction.window()->setCloseAction([&] { ++actions; });
    withAction.window()->show();
    withAction.window()->close();
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(withAction.isLoaded()) << "the action decides";
    withAction.unload();
    EXPECT_EQ(counter(), 0);
}

// Traces "a§bC" and Backspace through both handlers. The form turns "§" into "_" before the box
// sees it, and the box's handler drops the capital "C", which leaves "a_b"; Backspace then removes
// the "b", so "a_" remains.
TEST(Form, ActivateAfterShowingAndKeyPreviewBeforeTheControl) {
    TestForm form;
    form.setKeyPreview(true);
    int activationsSeen = -1;
    QString typed;
    QList<QChar> controlSaw;
    {
        ModalScript script;
        script.then([&](QWidget*) {
            activationsSeen = form.activations;
            QLineEdit* box = form.txtNom();
            // The control's own handler runs after the form's preview.
            KeyPressFilter::onWidget(box, [&](QWidget*, QChar& key) {
                // Recorded before the drop, so "C" appears in this list although it never reaches
                // the text.
                controlSaw.append(key);
                if (key.isLetter() && key.isUpper())
                    key = QChar(0); // dropped
            });
            box->setFocus();
            QTest::keyClicks(box, QString::fromUtf8("a§bC"));
            QTest::keyClick(box, Qt::Key_Backspace);
            // Copied now, because the box is gone once the form is unloaded.
            typed = box->text();
            form.unload();
        });
        form.showModal(nullptr);
    }
    // At least one and not exactly one, since a window may be activated more than once while it is
    // open.
    EXPECT_GE(activationsSeen, 1);
    EXPECT_EQ(typed, "a_");
    EXPECT_EQ(form.previewed.mid(0, 4),
              (QList<QChar>{QChar('a'), QChar(0x00A7), QChar('b'), QChar('C')}));
    EXPECT_EQ(controlSaw.mid(0, 4), (QList<QChar>{QChar('a'), QChar('_'), QChar('b'), QChar('C')}));
    EXPECT_EQ(controlSaw.value(4), QChar(8)) << "Backspace is a character for the handlers";
}

TEST(Form, AFormThatCannotBeDesignedSaysWhyAndDoesNotOpen) {
    class Broken : public Form {
      public:
        Broken() : Form("frmBroken", Counting::Counted) {}

      protected:
        void design(FormWindow&) override { throw std::runtime_error("bibliothèque absente"); }
    };
    // Created before the form opens, so that the message about the failed design is recorded in it
    // and can be read afterwards.
    cadrelle::ui::RecordingUi ui;
    Broken form;
    form.showModal(nullptr);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(counter(), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    // The message must name the form; the wording of the exception is not checked.
    EXPECT_TRUE(ui.messages()[0].text.contains("frmBroken"));
}

TEST(Buttons, ClickFromCodeRunsTheHandlerUnlessDisabled) {
    QWidget w;
    QWidget* k = addKnobwell(&w, "btnView", "Afficher", {0, 0, 1500, 400});
    int clicks = 0;
    onClick(k, &w, [&] { ++clicks; });
    click(k);
    EXPECT_EQ(clicks, 1);
    k->setEnabled(false);
    // A click from code respects the disabled state just as the mouse does, so the count stays at
    // 1.
    click(k);
    EXPECT_EQ(clicks, 1);
    setCaption(k, "Fiche");
    EXPECT_EQ(caption(k), "Fiche");
    EXPECT_EQ(k->objectName(), "btnView");
}

TEST(Printers, TestPrintersWritePdfFilesAndTheCurrentOneIsTheProgramsChoice) {
    cadrelle::testing::TempFolder tmp;
    PdfPrinters printers(tmp.path(), {"Bureau", "Tickets"});
    // The former instance is kept for the end of the test, since the one installed here is a local
    // object.
    PrinterSystem* before = PrinterSystem::setInstance(&printers);
    PrinterSystem& system = PrinterSystem::instance();
    EXPECT_EQ(system.deviceNames(), (QStringList{"Bureau", "Tickets"}));
    // The first name in the list is current until another is chosen.
    EXPECT_EQ(system.currentDeviceName(), "Bureau");
    EXPECT_FALSE(system.setCurrent("tickets")) << "names compare exactly";
    EXPECT_TRUE(system.setCurrent("Tickets"));
    QString error;
    {
        auto printer = system.openCurrent(&error);
        ASSERT_TRUE(printer);
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.drawText(100, 100, "Ticket");
        painter.end();
    }
    ASSERT_EQ(printers.files().size(), 1);
    // The file is named after the printer, followed by a number.
    EXPECT_TRUE(printers.files()[0].endsWith("Tickets-1.pdf"));
    EXPECT_TRUE(cadrelle::testing::readBytes(printers.files()[0]).startsWith("%PDF"));
    printers.setBroken("Tickets", true);
    {
        auto printer = system.openCurrent(&error);
        QPainter painter;
        // A broken printer shows itself when painting starts, not when it is opened, so callers
        // must check begin() as well as the pointer.
        EXPECT_FALSE(painter.begin(printer.get())) << "a broken printer cannot start";
    }
    PdfPrinters none(tmp.path(), {});
    PrinterSystem::setInstance(&none);
    // Without printers the current name is empty and opening gives null, with the reason in error.
    EXPECT_EQ(PrinterSystem::instance().currentDeviceName(), "");
    EXPECT_EQ(PrinterSystem::instance().openCurrent(&error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    PrinterSystem::setInstance(before);
}

TEST(ColorDialog, StartsFromTheColourAndTellsCancelApart) {
    std::uint32_t startSeen = 0;
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            startSeen = cadrelle::text::fromQColor(dialog->currentColor());
            dialog->setCurrentColor(QColor(10, 20, 30));
            dialog->accept();
        });
        // Colours are packed with blue in the high byte and red in the low one: red 10, green 20
        // and blue 30 give 0x1E, 0x14, 0x0A, hence 0x1E140A.
        EXPECT_EQ(chooseColor(nullptr, 0x8080FF), std::optional<std::uint32_t>(0x1E140A));
    }
    EXPECT_EQ(startSeen, 0x8080FFu);
    {
        ModalScript script;
        script.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        // Cancelling gives no value at all rather than the start colour, because 0 is itself a
        // valid colour, black.
        EXPECT_EQ(chooseColor(nullptr, 0), std::nullopt);
    }
    // The replacement answers in place of the dialog, so no script is needed: 41 comes back as 42.
    // It would outlast this test, so it is taken out again below.
    setColorChooser([](QWidget*, std::uint32_t start) { return std::optional(start + 1); });
    EXPECT_EQ(chooseColor(nullptr, 41), std::optional<std::uint32_t>(42));
    setColorChooser({});
}
