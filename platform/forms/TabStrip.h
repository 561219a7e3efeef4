#pragma once
// The tabbed dialog box: pages of controls behind tabs, one page shown at a
// time, numbered from 0 (Tab is the shown page).
//
// A tab can be hidden (its page cannot be shown, as long as it stays
// hidden; a hidden shown tab gives its place to the first visible one) or
// disabled. Changing the shown tab, by a click or by code (setTab), runs
// the Click handlers with the tab shown before.

#include <QTabWidget>

namespace cadrelle::forms {

class TabStrip : public QTabWidget {
    Q_OBJECT
  public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Adds a tab with a new, empty page and returns the page (the parent
    // of the tab's controls).
    QWidget* addPage(const QString& caption, const QString& pageName = {});
    QWidget* page(int tab) const { return widget(tab); }

    int Tab() const { return currentIndex(); }
    // Shows that tab; an index out of range or of a hidden tab changes
    // nothing.
    void setTab(int tab);
    int Tabs() const { return count(); }
    QString TabCaption(int tab) const { return tabText(tab); }
    void setTabCaption(int tab, const QString& caption) { setTabText(tab, caption); }
    bool TabVisible(int tab) const { return isTabVisible(tab); }
    void setTabVisible(int tab, bool visible);
    bool TabEnabled(int tab) const { return isTabEnabled(tab); }
    void setTabEnabled(int tab, bool enabled) { QTabWidget::setTabEnabled(tab, enabled); }

  signals:
    void Click(int previousTab);

  private:
    int shown_ = -1;
};

} // namespace cadrelle::forms
