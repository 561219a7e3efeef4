#pragma once
// The custom icons of an event: icon ids in the order they were added,
// saved as and loaded from text (what the CustomIconsIDs column keeps).
// Text form: the ids in decimal, separated by commas ("12,4,-1"); "" is no
// icon.

#include <QList>
#include <QString>

namespace cadrelle::calendar {

class CustomIcons {
  public:
    const QList<int>& ids() const { return ids_; }
    void add(int id) { ids_.append(id); }
    void removeAll(int id) { ids_.removeAll(id); }
    void clear() { ids_.clear(); }
    // Two empty lists are equal without asking QList: its comparison passes
    // null pointers to memcmp when both are empty.
    bool operator==(const CustomIcons& other) const {
        return ids_.size() == other.ids_.size() && (ids_.isEmpty() || ids_ == other.ids_);
    }

    QString saveToText() const;
    // Replaces the list from text; blanks around ids are allowed. Text that
    // is not such a list leaves the list as it was and returns false.
    bool loadFromText(const QString& text);

  private:
    QList<int> ids_;
};

} // namespace cadrelle::calendar
