/*
 * Exercises a bag of named values through its typed writers and readers: how keys match, what an
 * absent key gives, how pictures are kept, and how a stored value is converted to the type asked
 * for. An absent key returns the caller's default, while a value that is present but cannot be
 * converted throws an ActiveXError. The conversions run from a table whose rows are written raw
 * and read back through one typed reader.
 */
#include "platform/activex/ActiveXError.h"
#include "platform/activex/PropertyBag.h"

#include <gtest/gtest.h>

using namespace cadrelle::activex;

TEST(PropertyBag, KeysMatchWithoutRegardToCaseAndKeepFirstSpelling) {
    PropertyBag bag;
    bag.writeLong("btype", 14);
    bag.writeString("TX", "OK");
    // Another casing replaces the value in place: the key list stays at two entries and still says
    // btype, but the value becomes 7.
    bag.writeLong("BTYPE", 7);
    EXPECT_EQ(bag.keys(), (QStringList{"btype", "TX"}));
    EXPECT_EQ(bag.readLong("BType", 2), 7);
    EXPECT_EQ(bag.readString("tx", ""), "OK");
    EXPECT_TRUE(bag.contains("Tx"));
    bag.remove("BTYPE");
    EXPECT_FALSE(bag.contains("btype"));
}

TEST(PropertyBag, MissingKeysGiveTheDefault) {
    PropertyBag bag;
    // Defaults such as 2, true and 8.25 are not the zero value of their type, so a reader that
    // returned a plain zero would fail here.
    EXPECT_EQ(bag.readLong("BTYPE", 2), 2);
    EXPECT_EQ(bag.readInteger("MPTR", 0), 0);
    EXPECT_TRUE(bag.readBool("ENAB", true));
    EXPECT_FLOAT_EQ(bag.readSingle("FontSize", 8.25f), 8.25f);
    EXPECT_EQ(bag.readString("TX", "x"), "x");
    EXPECT_TRUE(bag.readPicture("PICN", Picture()).isNone());
}

TEST(PropertyBag, EmptyPictureIsKeptApartFromNone) {
    PropertyBag bag;
    bag.writePicture("PICN", Picture::empty());
    // The default passed is the none picture, so an empty picture that was not stored would come
    // back as none and fail the next check.
    const Picture p = bag.readPicture("picn", Picture());
    EXPECT_FALSE(p.isNone());
    EXPECT_TRUE(p.isEmpty());
    QImage img(13, 7, QImage::Format_RGB32);
    img.fill(Qt::red);
    const Picture q = Picture::fromImage(img);
    bag.writePicture("PICH", q);
    EXPECT_EQ(bag.readPicture("pich", Picture()), q);
    EXPECT_EQ(q.type(), Picture::Bitmap);
}

// One row of the conversion table. A single QVariant holds either the result or a marker for one
// of two errors, so a row cannot expect the text "overflow" as an ordinary result.
struct Conversion {
    QVariant stored;
    const char* kind;  // "long", "int", "bool", "single", "string"
    QVariant expected; // invalid: type mismatch; "overflow": overflow
};

TEST(PropertyBag, ConversionsOfStoredValues) {
    const QVariant mismatch;
    const QVariant overflow = QStringLiteral("overflow");
    // Four hex digits are read as a signed 16-bit number, so &HFFFF is -1 and not 65535. Halves go
    // to the even number (2.5 to 2, 3.5 to 4), and True counts as -1. 40000 is above the 16-bit
    // limit of 32767, and 4294967296 is above the 32-bit one.
    const std::vector<Conversion> cases = {
        {QVariant(QStringLiteral("14")), "long", QVariant(14)},
        {QVariant(QStringLiteral(" -3 ")), "long", QVariant(-3)},
        {QVariant(QStringLiteral("&H1F")), "long", QVariant(31)},
        {QVariant(QStringLiteral("&HFFFF")), "long", QVariant(-1)},
        {QVariant(QStringLiteral("abc")), "long", mismatch},
        {QVariant(QStringLiteral("")), "long", mismatch},
        {QVariant(QStringLiteral("12abc")), "long", mismatch},
        {QVariant(2.5), "long", QVariant(2)},
        {QVariant(3.5), "long", QVariant(4)},
        {QVariant(true), "long", QVariant(-1)},
        {QVariant(4294967296.0), "long", overflow},
        {QVariant(40000), "int", overflow},
        {QVariant(-32768), "int", QVariant(-32768)},
        {QVariant(QStringLiteral("True")), "bool", QVariant(true)},
        {QVariant(QStringLiteral("faux")), "bool", QVariant(false)},
        {QVariant(QStringLiteral("0")), "bool", QVariant(false)},
        {QVariant(5), "bool", QVariant(true)},
        {QVariant(QStringLiteral("oui")), "bool", mismatch},
        {QVariant(12), "string", QVariant(QStringLiteral("12"))},
        {QVariant(true), "string", QVariant(QStringLiteral("True"))},
        {QVariant::fromValue(QFont()), "string", mismatch},
        {QVariant::fromValue(QFont()), "long", mismatch},
        {QVariant(QStringLiteral("15.75")), "single", QVariant(15.75f)},
    };
    for (const Conversion& c : cases) {
        PropertyBag bag;
        // Stored as K and read as k, so each row also depends on keys matching without regard to
        // case.
        bag.write("K", c.stored);
        SCOPED_TRACE(c.stored.toString().toStdString() + " as " + c.kind);
        auto read = [&]() -> QVariant {
            const std::string kind = c.kind;
            if (kind == "long")
                return bag.readLong("k", 0);
            // The cast turns the 16-bit result into an int, the type that the expected numbers
            // hold.
            if (kind == "int")
                return int(bag.readInteger("k", 0));
            if (kind == "bool")
                return bag.readBool("k", false);
            if (kind == "single")
                return bag.readSingle("k", 0);
            // Any kind not named above lands here, a misspelt one included.
            return bag.readString("k", "");
        };
        if (!c.expected.isValid()) {
            try {
                read();
                // Reached only when the reader returned a value instead of throwing.
                ADD_FAILURE() << "no error";
            } catch (const ActiveXError& e) {
                EXPECT_EQ(e.number(), ActiveXError::kTypeMismatch);
            }
        } else if (c.expected == overflow) {
            try {
                read();
                ADD_FAILURE() << "no error";
            } catch (const ActiveXError& e) {
                EXPECT_EQ(e.number(), ActiveXError::kOverflow);
            }
        } else {
            EXPECT_EQ(read(), c.expected);
        }
        EXPECT_EQ(bag.value("K"), c.stored); // a failed read changes nothing
    }
}
