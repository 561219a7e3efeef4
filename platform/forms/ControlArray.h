#pragma once
// A control array: controls that share one name and are told apart by an
// index, such as the text boxes txtBody(0) to txtBody(13) of a form. Each
// member's object name is the name followed by its index in parentheses
// ("txtBody(3)"), so it can be found by name; handlers connected through
// connectEach() receive the member's index first, as the runtime passed
// Index to the handlers of an array.
//
// Indexes need not be contiguous. The array does not own its controls
// (their window does); a member destroyed with its window drops out.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

namespace cadrelle::forms {

// "name(index)".
inline QString arrayMemberName(const QString& name, int index) {
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

template <typename W> class ControlArray {
  public:
    explicit ControlArray(QString name = {}) : name_(std::move(name)) {}

    QString name() const { return name_; }

    // Adds (or replaces) the member of that index and names it.
    W* add(int index, W* control) {
        control->setObjectName(arrayMemberName(name_, index));
        members_[index] = control;
        return control;
    }
    // The member of that index; null when there is none.
    W* operator()(int index) const {
        const auto it = members_.find(index);
        return it == members_.end() ? nullptr : it->second.data();
    }
    // The index of a member, -1 for a control that is not one.
    int indexOf(const QObject* control) const {
        for (const auto& [index, member] : members_)
            if (member && member.data() == control)
                return index;
        return -1;
    }
    // The indexes of the members alive, ascending.
    QList<int> indexes() const {
        QList<int> out;
        for (const auto& [index, member] : members_)
            if (member)
                out.append(index);
        return out;
    }
    int count() const { return static_cast<int>(indexes().size()); }
    void clear() { members_.clear(); }

    // Connects signal of every present member to handler(index, args...).
    template <typename Signal, typename Handler>
    void connectEach(Signal signal, QObject* context, Handler handler) {
        for (const auto& [index, member] : members_) {
            if (!member)
                continue;
            const int i = index;
            QObject::connect(member.data(), signal, context,
                             [i, handler](auto&&... args) { handler(i, args...); });
        }
    }

  private:
    QString name_;
    std::map<int, QPointer<W>> members_;
};

} // namespace cadrelle::forms
