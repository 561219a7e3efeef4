/*
 * Keeps the last shown index in shown_, because currentChanged reports only the new one, and turns
 * a move from one page to another into Click with the page left behind.
 */
#include "TabStrip.h"

namespace cadrelle::forms {

TabStrip::TabStrip(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int now) {
        const int previous = shown_;
        // Stored before Click goes out: a handler that calls setTab re-enters here and must find
        // the right previous tab.
        shown_ = now;
        if (previous != now && previous >= 0)
            emit Click(previous);
    });
}

QWidget* TabStrip::addPage(const QString& caption, const QString& pageName) {
    auto* page = new QWidget;
    if (!pageName.isEmpty())
        page->setObjectName(pageName);
    addTab(page, caption);
    if (shown_ < 0)
        shown_ = currentIndex();
    return page;
}

void TabStrip::setTab(int tab) {
    if (tab < 0 || tab >= count() || !isTabVisible(tab))
        return;
    setCurrentIndex(tab);
}

void TabStrip::setTabVisible(int tab, bool visible) {
    QTabWidget::setTabVisible(tab, visible);
    if (!visible && currentIndex() == tab) {
        for (int i = 0; i < count(); ++i)
            if (isTabVisible(i)) {
                setCurrentIndex(i);
                break;
            }
    }
}

} // namespace cadrelle::forms
