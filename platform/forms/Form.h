#pragma once
// The form: one window of the program with its designed controls, as the
// forms runtime of the original knew it.
//
// A Form object lives for the whole run (one instance per form, usually a
// function-local static of its own accessor); its members keep their
// values when the window closes. The window itself (a FormWindow, a
// QDialog) exists only while the form is loaded: every load builds the
// controls afresh from design(), so a form always opens as designed, and
// unloading destroys them.
//
//     class frmAbout : public forms::Form {
//       public:
//         frmAbout() : Form(QStringLiteral("frmAbout"), Counting::Counted) {}
//       protected:
//         void design(forms::FormWindow& w) override { ... controls ... }
//         void onLoad() override { ... Form_Load ... }
//         void onUnload() override { ... Form_Unload ... }
//     };
//     about.showModal(mainWindow);   // loads, shows, returns once closed
//
// Lifecycle, in this order:
// - load(): design() on a new window, then onLoad(). A counted form adds
//   one to ModalFormsRunningCounter() once onLoad() has returned with the
//   form still loaded (a form that closes itself while it loads is not
//   counted). Loading a loaded form does nothing.
// - showModal(owner) / show(owner): load when needed, then show; the
//   modal call returns when the window is hidden or the form unloaded.
//   onActivate() runs each time the window becomes the active window (and
//   once after each showing, should the window system never say so).
// - unload(): onQueryUnload() may keep the form (not for a forced
//   unload), then onUnload(), then the counter goes down for a counted
//   form, then the window goes. Every way of closing takes this one path:
//   code, the window's close box (when the design has one), Escape on a
//   cancel button, the end of the program (the Form's destructor forces
//   it), the owner window going away.
//
// Keys: with keyPreview on, onKeyPress() sees every character typed in any
// control of the window before the control does (KeyPress.h). Enter presses
// the default button, Escape the cancel button (Buttons.h); without a
// cancel button Escape does nothing; without a close box a window
// manager's close runs the form's close action or its cancel button.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace cadrelle::forms {

class Form;
class KeyPressFilter;

// The program's count of open modal forms (the main window's
// ModalFormsRunningCounter): counted forms add one when they have loaded
// and take one away when they unload.
int& ModalFormsRunningCounter();

// How a form is being closed (the UnloadMode of QueryUnload).
enum class UnloadMode {
    FromControlMenu = 0, // the window's close box
    FromCode = 1,        // unload() called by the program
    AppWindows = 2,      // the program ends
    OwnerClosing = 5,    // the owner window goes away
};

// The window of a loaded form.
class FormWindow : public QDialog {
    Q_OBJECT
  public:
    ~FormWindow() override;
    // The form of this window; null once the form has unloaded it.
    Form* form() const { return form_; }

    // The designed client size in twips (width, height).
    void setClientSizeTwips(double width, double height);
    // Whether the window has a close box (default true). A window without
    // one asks the window system for none; some window managers draw one
    // all the same, so their close request does what the window's own
    // return or cancel does: the close action when one is set, else the
    // cancel button (as Escape), else nothing.
    void setCloseBox(bool on);
    bool hasCloseBox() const { return closeBox_; }
    void setCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }

    // Escape, and QDialog::reject() from anywhere, presses the cancel
    // button (Buttons.h) when the form has one; otherwise nothing happens.
    void reject() override;
    void setCancelWidget(QWidget* button) { cancel_ = button; }
    QWidget* cancelWidget() const { return cancel_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    friend class Form;
    FormWindow(Form& form, QWidget* owner);
    Form* form_;
    bool closeBox_ = true;
    bool closingByCode_ = false;
    bool activationQueued_ = false;
    QPointer<QWidget> cancel_;
    std::function<void()> closeAction_;
};

class Form : public QObject {
    Q_OBJECT
  public:
    enum class Counting { Counted, NotCounted };

    Form(const QString& name, Counting counting, QObject* parent = nullptr);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    QString formName() const { return objectName(); }
    bool isCounted() const { return counting_ == Counting::Counted; }
    bool isLoaded() const { return window_ != nullptr; }
    // The window while loaded, else null.
    FormWindow* window() const { return window_; }
    // A control of the loaded window by object name ("txtBody(3)"); null
    // when unloaded or absent.
    template <typename W = QWidget> W* control(const QString& name) const {
        return window_ ? window_->findChild<W*>(name) : nullptr;
    }

    void load();
    // Shows the form modally, owned by owner (null: no owner), and returns
    // when it is hidden or unloaded.
    void showModal(QWidget* owner);
    // Shows the form without blocking, owned by owner; a shown form comes
    // to the front.
    void show(QWidget* owner);
    // Hides the window (a modal showing returns); the form stays loaded.
    void hide();
    bool isVisible() const;
    // Unloads the form (see the header comment). Returns false when
    // onQueryUnload() kept it (never for a forced unload).
    bool unload(UnloadMode mode = UnloadMode::FromCode, bool force = false);

    // Key preview: onKeyPress() sees every character typed in the window.
    void setKeyPreview(bool on);
    bool keyPreview() const { return keyPreview_; }

  signals:
    void formLoaded();
    void formUnloaded();

  protected:
    // Builds the controls on the new window (caption, size, controls).
    virtual void design(FormWindow& window) = 0;
    // Form_Load: runs after design(); may unload the form.
    virtual void onLoad() {}
    // Form_Activate.
    virtual void onActivate() {}
    // QueryUnload: set cancel to keep the form loaded.
    virtual void onQueryUnload(bool& cancel, UnloadMode mode) {
        (void)cancel;
        (void)mode;
    }
    // Form_Unload: the controls still exist.
    virtual void onUnload() {}
    // Form_KeyPress with key preview on: the character typed (Windows
    // text, one character); change it to replace what the control gets,
    // set it to 0 to drop the key.
    virtual void onKeyPress(QChar& key) { (void)key; }

  private:
    friend class FormWindow;
    void windowActivated();
    void windowDestroyed();

    Counting counting_;
    FormWindow* window_ = nullptr;
    bool counted_ = false;
    bool keyPreview_ = false;
    bool activatedSinceShow_ = false;
    bool unloading_ = false;
    KeyPressFilter* previewFilter_ = nullptr;
};

} // namespace cadrelle::forms
