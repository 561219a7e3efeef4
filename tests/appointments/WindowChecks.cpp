/*
 * Walks the visible widgets below a window once, testing each one's caption and state on the way,
 * then compares the collected widgets in pairs for overlaps. Everything is measured from the
 * current geometry, so the window must have its final size and layout before the call.
 */
#include "WindowChecks.h"

#include "platform/activex/PropertyBag.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace cadrelle::testing {

namespace {

QString nameOf(const QWidget* w) {
    // A control without an object name is identified by its text in quotes.
    if (!w->objectName().isEmpty())
        return w->objectName();
    return QLatin1Char('"') + forms::textOf(w) + QLatin1Char('"');
}

// Whether the caption of a label, check box or option button shows whole.
bool captionFits(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty())
            return true;
        // A wrapping label can grow only downwards, so its height at the present width decides; a
        // single line is judged by its width, and one needing 128 pixels in 120 is cut short.
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        return label->sizeHint().width() <= label->width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->sizeHint().width() <= button->width();
    return true;
}

// Labels and plain containers are left out, so they take no part in the overlap test.
bool isBox(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const activex::UserControl*>(w);
}

} // namespace

QStringList layoutFaults(QWidget* window) {
    QStringList faults;
    QList<QWidget*> shown;
    // The search goes through all levels. Visibility is taken relative to the window, so a control
    // counts even if the window itself is not on screen, but not if it or a container between them
    // is hidden.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Parts of a control (a list's edit box, a button's inner widgets)
        // belong to it.
        if (!w->isVisibleTo(window) || qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<activex::UserControl*>(w->parentWidget()))
            continue;
        shown << w;
        if (!captionFits(w))
            faults << nameOf(w) + QStringLiteral(" cut short");
        if (auto* control = qobject_cast<activex::UserControl*>(w)) {
            // The control's own Enabled property is compared with Qt's state, which is also false
            // when a parent is disabled. Controls without the property are passed over.
            const QVariant enabled = control->property("Enabled");
            if (enabled.isValid() && enabled.toBool() != control->isEnabled())
                faults << nameOf(w) + QStringLiteral(" drawn enabled while disabled");
            const auto picture = control->property("PictureNormal").value<activex::Picture>();
            if (control->property("Caption").isValid() && forms::caption(w).isEmpty() &&
                !picture.hasImage())
                faults << nameOf(w) + QStringLiteral(" blank");
        }
    }
    // The address comparison keeps one of the two orders of a pair and excludes a widget paired
    // with itself. Geometry is relative to the parent, so only siblings can be compared. Touching
    // edges do not count: a box 100 wide at 0 ends at pixel 99 and leaves one starting at 100
    // free.
    for (QWidget* a : shown)
        for (QWidget* b : shown)
            if (a < b && a->parentWidget() == b->parentWidget() && isBox(a) && isBox(b) &&
                a->geometry().intersects(b->geometry()))
                faults << nameOf(a) + QStringLiteral(" covers ") + nameOf(b);
    return faults;
}

} // namespace cadrelle::testing
