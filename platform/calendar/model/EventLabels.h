#pragma once
// The label list of a data provider: id, name and VB-packed colour
// (red + 256 green + 65536 blue), enumerated in the order of insertion.
// Adding an id that is already there replaces its name and colour in place.

#include <QList>
#include <QString>

#include <cstdint>

namespace cadrelle::calendar {

struct EventLabel {
    int id = 0;
    QString name;
    std::uint32_t color = 0xFFFFFF;
    bool operator==(const EventLabel&) const = default;
};

class EventLabels {
  public:
    void clear() { labels_.clear(); }
    void add(int id, const QString& name, std::uint32_t color);
    int count() const { return static_cast<int>(labels_.size()); }
    const EventLabel& at(int index) const { return labels_.at(index); }
    // The label with this id, or null.
    const EventLabel* find(int id) const;
    const QList<EventLabel>& all() const { return labels_; }

  private:
    QList<EventLabel> labels_;
};

} // namespace cadrelle::calendar
