#pragma once
// The custom-property set of an event or a recurrence pattern: named values
// kept in the order they were first set, saved as and loaded from XML text.
//
// Text form (what stores keep in their CustomPropertiesXMLData column):
//   <CustomProperties><Property Name="xtpMarkupText" Type="String">...</Property>...
// Type is one of String, Int, Double, Bool, DateTime; a DateTime is written
// as "yyyy-MM-ddThh:mm:ss" wall-clock time. The empty text is the empty set.
// Names compare without regard to case, as the program spells them loosely.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace cadrelle::calendar {

class CustomProperties {
  public:
    // The value of a property, or an invalid QVariant when it is not set.
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;
    // Sets (or replaces, keeping its place) a property. An invalid value
    // removes it.
    void setValue(const QString& name, const QVariant& value);
    void remove(const QString& name);
    void clear() { items_.clear(); }
    int count() const { return static_cast<int>(items_.size()); }
    QStringList names() const;
    bool operator==(const CustomProperties& other) const;

    // The whole set as XML text; "" for an empty set.
    QString saveToXml() const;
    // Replaces the whole set from XML text. "" (or blanks) gives the empty
    // set. Malformed text leaves the set as it was, returns false and says
    // why in *error. A property that does not read (no name, a value not of
    // its type) is left out, the others kept: false, with *error naming it.
    // Any text a property holds comes back as it was (see XmlText.h).
    bool loadFromXml(const QString& xml, QString* error = nullptr);

  private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> items_;
};

} // namespace cadrelle::calendar
