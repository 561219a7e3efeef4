/*
 * Small helpers for the windows' controls: filling a duration combo box, converting check-box
 * values, widening lists to their longest line and reporting system errors. mListBoxAdjustHScroll
 * picks the line, has mlStringLenInControl measure it and leaves the result on the control as a
 * property, which horizontalExtent reads back. Failures end in a message box, not in an exception.
 */
#include "Utils.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Durations.h"
#include "platform/ui/Ui.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>

#include <cerrno>
#include <cstring>

namespace cadrelle::foundation {

void FillDurationCombo(QComboBox* combo, bool skipOneMinute, bool skipUpToTwoDays) {
    if (combo)
        combo->addItems(text::DurationChoices(skipOneMinute, skipUpToTwoDays));
}

// Never gives 2, so a greyed box taken through CheckValueToBool and back comes out ticked.
int BoolToCheckValue(bool flag) {
    return flag ? 1 : 0;
}

bool CheckValueToBool(std::int32_t value) {
    return value != 0;
}

namespace {
// Key of the dynamic property shared by mListBoxAdjustHScroll and horizontalExtent; a control
// without it reads as 0.
constexpr const char* ExtentProperty = "cadrelleHorizontalExtent";
}

void mListBoxAdjustHScroll(QWidget* ctlControl) {
    auto* list = qobject_cast<QListWidget*>(ctlControl);
    auto* combo = qobject_cast<QComboBox*>(ctlControl);
    // A null control fails both casts too, so it gets this message and is not dereferenced below.
    if (!list && !combo) {
        ui::Ui::instance().msgBox(
            QStringLiteral("mListBoxAdjustHScroll: Invalid argument value for ctlControl."),
            ui::vbOKOnly);
        return;
    }
    const int count = list ? list->count() : combo->count();
    QString longest;
    qsizetype longestLength = 0;
    for (int i = 0; i < count; ++i) {
        const QString line = list ? list->item(i)->text() : combo->itemText(i);
        if (line.size() > longestLength) {
            longest = line;
            longestLength = line.size();
        }
    }
    const int width = mlStringLenInControl(ctlControl, longest);
    // Returning before setProperty leaves an extent from an earlier call in place.
    if (width == 0)
        return;
    const int extent = width + 4;
    ctlControl->setProperty(ExtentProperty, extent);
    if (list) {
        for (int i = 0; i < count; ++i) {
            QListWidgetItem* item = list->item(i);
            // sizeHintForRow gives the row's height, so only the width is replaced: a longest line
            // of 120 pixels makes each row 124 wide.
            item->setSizeHint(QSize(extent, list->sizeHintForRow(i)));
        }
    } else {
        combo->view()->setMinimumWidth(extent);
    }
}

std::int32_t mlStringLenInControl(QWidget* ctlControl, const QString& text) {
    if (!ctlControl) {
        mShowWinApiError(QStringLiteral("mlStringLenInControl"), EINVAL);
        return 0;
    }
    const QString ansi = text::fromCp1252(text::toCp1252(text));
    return QFontMetrics(ctlControl->font()).horizontalAdvance(ansi);
}

void mShowWinApiError(const QString& procedureName, std::optional<int> errorNumber) {
    // errno is read before the message is built, since later library calls may overwrite it;
    // callers relying on it must call at once.
    const int number = errorNumber.value_or(errno);
    // Gives null for an unknown number, which leads to the fallback text below.
    const char* description = ::strerrordesc_np(number);
    QString text = QStringLiteral("WinAPI (") + procedureName + QStringLiteral("): ");
    if (description)
        text += QString::fromLocal8Bit(description).trimmed();
    else
        text += QString::number(number) +
                QStringLiteral(" - No description exists for this error number.");
    ui::Ui::instance().msgBox(text, ui::vbOKOnly);
}

int horizontalExtent(const QWidget* control) {
    return control ? control->property(ExtentProperty).toInt() : 0;
}

} // namespace cadrelle::foundation
