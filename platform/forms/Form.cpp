#include "Form.h"

#include "Buttons.h"
#include "KeyPress.h"

#include "platform/text/Twips.h"
#include "platform/ui/Ui.h"

#include <QCloseEvent>
#include <QTimer>

#include <exception>

namespace cadrelle::forms {

int& ModalFormsRunningCounter() {
    static int counter = 0;
    return counter;
}

// ---------------------------------------------------------------------------
// FormWindow

FormWindow::FormWindow(Form& form, QWidget* owner) : QDialog(owner), form_(&form) {
    setObjectName(form.formName());
    setAttribute(Qt::WA_DeleteOnClose, false);
}

FormWindow::~FormWindow() {
    if (form_ && form_->window_ == this)
        form_->windowDestroyed();
}

void FormWindow::setClientSizeTwips(double width, double height) {
    setFixedSize(text::twipsToPixels(width), text::twipsToPixels(height));
}

void FormWindow::setCloseBox(bool on) {
    closeBox_ = on;
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags &= ~Qt::WindowContextHelpButtonHint;
    if (on)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    else
        flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    setWindowFlags(flags);
}

void FormWindow::reject() {
    if (cancel_ && cancel_->isVisible())
        click(cancel_);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (closingByCode_ || !form_) {
        event->accept();
        return;
    }
    // The window system's close request: through the form's QueryUnload,
    // or, for a window designed without a close box, as its own cancel.
    event->ignore();
    if (closeBox_)
        form_->unload(UnloadMode::FromControlMenu);
    else if (closeAction_)
        closeAction_();
    else
        reject();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activationQueued_) {
        // Form_Activate runs from the event loop: the window may be
        // activated while it is being shown, before a modal showing's loop
        // runs, and the handler may close it.
        activationQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            activationQueued_ = false;
            if (form_)
                form_->windowActivated();
        });
    }
    return QDialog::event(event);
}

// ---------------------------------------------------------------------------
// Form

Form::Form(const QString& name, Counting counting, QObject* parent)
    : QObject(parent), counting_(counting) {
    setObjectName(name);
}

Form::~Form() {
    if (window_)
        unload(UnloadMode::AppWindows, true);
}

void Form::load() {
    if (window_)
        return;
    auto* window = new FormWindow(*this, nullptr);
    window_ = window;
    try {
        design(*window);
    } catch (const std::exception& e) {
        window_ = nullptr;
        delete window;
        ui::Ui::instance().msgBox(QStringLiteral("La fenêtre ") + formName() +
                                      QStringLiteral(" ne peut pas être ouverte : ") +
                                      QString::fromUtf8(e.what()),
                                  ui::vbCritical, QStringLiteral("Cadrelle"));
        return;
    }
    if (keyPreview_)
        setKeyPreview(true);
    onLoad();
    if (window_ != window)
        return; // closed itself while loading: not counted
    if (isCounted()) {
        ++ModalFormsRunningCounter();
        counted_ = true;
    }
    emit formLoaded();
}

void Form::showModal(QWidget* owner) {
    load();
    FormWindow* window = window_;
    if (!window)
        return;
    if (window->parentWidget() != owner) {
        const Qt::WindowFlags flags = window->windowFlags();
        window->setParent(owner, flags | Qt::Dialog);
    }
    activatedSinceShow_ = false;
    QPointer<FormWindow> guard(window);
    // The form itself may be destroyed while its window runs (by a handler).
    const QPointer<Form> self(this);
    // Should the window system never report the activation, the form still
    // gets its one Form_Activate after showing.
    QTimer::singleShot(0, window, [this, self, guard] {
        if (self && guard && guard == window_ && !activatedSinceShow_ &&
            !guard->activationQueued_ && guard->isVisible())
            windowActivated();
    });
    window->setModal(true);
    window->exec();
    if (self && guard && guard == window_ && window->isVisible())
        window->hide();
}

void Form::show(QWidget* owner) {
    load();
    FormWindow* window = window_;
    if (!window)
        return;
    if (window->parentWidget() != owner) {
        window->setParent(owner, window->windowFlags() | Qt::Dialog);
    }
    window->setModal(false);
    window->show();
    window->raise();
    window->activateWindow();
}

void Form::hide() {
    if (!window_)
        return;
    if (window_->isModal() && window_->isVisible())
        window_->done(QDialog::Rejected);
    window_->hide();
}

bool Form::isVisible() const {
    return window_ && window_->isVisible();
}

bool Form::unload(UnloadMode mode, bool force) {
    if (!window_ || unloading_)
        return !window_;
    bool cancel = false;
    onQueryUnload(cancel, mode);
    if (cancel && !force)
        return false;
    if (!window_)
        return true; // the query unloaded it
    unloading_ = true;
    onUnload();
    if (counted_) {
        counted_ = false;
        --ModalFormsRunningCounter();
    }
    FormWindow* window = window_;
    window_ = nullptr;
    previewFilter_ = nullptr;
    window->closingByCode_ = true;
    if (window->isVisible()) {
        if (window->isModal())
            window->done(QDialog::Rejected);
        window->hide();
    }
    // The handler that asked for the unload may still run on a control of
    // this window: the window goes once control is back in the event loop.
    window->form_ = nullptr;
    window->setParent(nullptr);
    window->deleteLater();
    unloading_ = false;
    emit formUnloaded();
    return true;
}

void Form::setKeyPreview(bool on) {
    keyPreview_ = on;
    if (!window_)
        return;
    if (on && !previewFilter_) {
        previewFilter_ =
            KeyPressFilter::onWindow(window_, [this](QWidget*, QChar& key) { onKeyPress(key); });
    } else if (!on && previewFilter_) {
        delete previewFilter_;
        previewFilter_ = nullptr;
    }
}

void Form::windowActivated() {
    if (!window_)
        return;
    activatedSinceShow_ = true;
    onActivate();
}

void Form::windowDestroyed() {
    // The owner took the window with it: the form unloads all the same
    // (its controls still exist while the window's destructor runs).
    unloading_ = true;
    onUnload();
    if (counted_) {
        counted_ = false;
        --ModalFormsRunningCounter();
    }
    window_ = nullptr;
    previewFilter_ = nullptr;
    unloading_ = false;
    emit formUnloaded();
}

} // namespace cadrelle::forms
