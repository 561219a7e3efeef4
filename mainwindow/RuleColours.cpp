#include "RuleColours.h"

#include "foundation/SlotRules.h"

#include <QTimer>

namespace cadrelle::mainwindow {

namespace {
// Enough for every cell of several weeks of day views; the table is simply
// emptied when it grows past it.
constexpr qsizetype kKept = 20000;
} // namespace

RuleColours::RuleColours(QObject* parent) : QObject(parent), probe_(new QTimer(this)) {
    probe_->setInterval(500);
    connect(probe_, &QTimer::timeout, this, &RuleColours::probe);
}

std::int32_t RuleColours::colourAt(const QDateTime& moment) {
    if (!busy_) {
        try {
            if (const auto rule = foundation::GetSlotRuleWithoutWaiting(moment)) {
                if (lastRead_.size() >= kKept)
                    lastRead_.clear();
                lastRead_.insert(moment, rule->TypeColor);
                return rule->TypeColor;
            }
            setBusy(true);
        } catch (...) {
            return 0; // settings unreadable while painting: no rule
        }
    }
    return lastRead_.value(moment, 0);
}

void RuleColours::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        probe_->start();
    else
        probe_->stop();
    emit busyChanged(busy);
    if (!busy)
        emit freed();
}

void RuleColours::probe() {
    try {
        if (!foundation::GetSlotRuleWithoutWaiting(QDateTime::currentDateTime()))
            return;
    } catch (...) {
        // Unreadable for another reason: not busy; the cells will say.
    }
    setBusy(false);
}

} // namespace cadrelle::mainwindow
