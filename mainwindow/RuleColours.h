#pragma once
// The booking-rule colours of the cells the calendar paints, read so that
// painting never waits for another workstation.
//
// Each cell's rule is looked up without waiting (GetSlotRuleWithoutWaiting).
// When another workstation holds Config.mdb at that instant, the cell takes
// the colour last read for its moment (none before any read), no further
// look-up is tried until the file is free again (one failed look-up per
// busy spell, not one per cell), the settings are marked busy (busyChanged,
// for the status bar), and a probe every half second asks whether the file
// is free; once it is, busyChanged(false) and freed() come, and the caller
// repaints so that the colours come back. Any other failure of a look-up
// paints "no rule" for that cell, as before: painting never throws.

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <cstdint>

class QTimer;

namespace cadrelle::mainwindow {

class RuleColours : public QObject {
    Q_OBJECT
  public:
    explicit RuleColours(QObject* parent = nullptr);

    // The TypeColor of the rule at the moment (0: no rule or none known).
    std::int32_t colourAt(const QDateTime& moment);
    // Whether the settings were busy at the last look-up.
    bool settingsBusy() const { return busy_; }

  signals:
    void busyChanged(bool busy);
    // The settings are free again after a busy spell: repaint.
    void freed();

  private:
    void setBusy(bool busy);
    void probe();

    QHash<QDateTime, std::int32_t> lastRead_;
    QTimer* probe_ = nullptr;
    bool busy_ = false;
};

} // namespace cadrelle::mainwindow
