/*
 * Keeps one program-wide pointer to the installed service; while it is null, instance() falls back
 * to a WidgetUi built on demand.
 */
#include "Ui.h"

#include "platform/ui/WidgetUi.h"

#include <memory>

namespace cadrelle::ui {

namespace {

Ui* installed = nullptr;

Ui& widgetUi() {
    static WidgetUi ui;
    return ui;
}

} // namespace

Ui::~Ui() = default;

Ui& Ui::instance() {
    return installed ? *installed : widgetUi();
}

Ui* Ui::setInstance(Ui* ui) {
    Ui* previous = installed;
    installed = ui;
    return previous;
}

} // namespace cadrelle::ui
