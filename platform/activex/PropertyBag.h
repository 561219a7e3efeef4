#pragma once
// The property bag through which a container hands a control its stored
// properties and takes them back.
//
// Keys are matched without regard to case ("BTYPE" finds "btype"), and the
// bag keeps the order in which keys were first written. Values keep the
// kind they were written with: 32-bit integer (Long), 16-bit integer,
// single-precision real, Boolean, text, font or picture (QVariant holding
// qint32, qint16, float, bool, QString, QFont or Picture; a double is
// accepted as well).
//
// Each typed read returns the default when the key is missing, and converts
// a present value to the asked type the way the controls' runtime does:
// numbers between each other (reals rounded half to even), Booleans as -1
// and 0, numeric texts ("12", " -3.5 ", "&H1F") to numbers, "True"/"False"
// (and "Vrai"/"Faux") to Booleans, numbers and Booleans to text. A value
// that cannot be converted throws ActiveXError 13 (type mismatch); a number
// outside the asked type's range throws ActiveXError 6 (overflow). The
// failure concerns that key alone: the bag is unchanged.

#include "platform/activex/Picture.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

Q_DECLARE_METATYPE(cadrelle::activex::Picture)

namespace cadrelle::activex {

class PropertyBag {
  public:
    // Stores value under key, replacing a value stored under the same key in
    // any case (the first spelling of the key is kept).
    void write(const QString& key, const QVariant& value);
    void writeLong(const QString& key, std::int32_t value);
    void writeInteger(const QString& key, std::int16_t value);
    void writeSingle(const QString& key, float value);
    void writeBool(const QString& key, bool value);
    void writeString(const QString& key, const QString& value);
    void writeFont(const QString& key, const QFont& value);
    void writePicture(const QString& key, const Picture& value);

    bool contains(const QString& key) const;
    // The stored value as written; an invalid QVariant when missing.
    QVariant value(const QString& key) const;
    void remove(const QString& key);
    // Keys in the order of their first writing, as first spelt.
    QStringList keys() const;
    int size() const { return static_cast<int>(entries_.size()); }

    std::int32_t readLong(const QString& key, std::int32_t defaultValue) const;
    std::int16_t readInteger(const QString& key, std::int16_t defaultValue) const;
    float readSingle(const QString& key, float defaultValue) const;
    bool readBool(const QString& key, bool defaultValue) const;
    QString readString(const QString& key, const QString& defaultValue) const;
    QFont readFont(const QString& key, const QFont& defaultValue) const;
    // An empty picture is returned as such (not as none).
    Picture readPicture(const QString& key, const Picture& defaultValue) const;

  private:
    struct Entry {
        QString key;
        QVariant value;
    };
    const Entry* find(const QString& key) const;
    QList<Entry> entries_;
};

// The conversions behind the typed reads, for values from elsewhere (a
// host setting a property by name). They throw as the reads do.
namespace convert {
std::int32_t toLong(const QVariant& value);
std::int16_t toInteger(const QVariant& value);
float toSingle(const QVariant& value);
double toDouble(const QVariant& value);
bool toBool(const QVariant& value);
QString toString(const QVariant& value);
QFont toFont(const QVariant& value);
Picture toPicture(const QVariant& value);
} // namespace convert

} // namespace cadrelle::activex
