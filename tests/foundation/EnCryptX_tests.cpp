/*
 * Checks a Blowfish cipher object from its constant tables up to whole files. A small fixed-point
 * calculator yields the digits of pi on its own, so the tables are compared with computed values,
 * and fixed vectors then exercise single blocks under a key. Further tests go through the text,
 * hexadecimal, byte and file entry points, which share a frame of random words, a length
 * descriptor and chained blocks. Recorders collect progress events and message boxes, so each must
 * exist before the call it observes.
 */
#include "foundation/EnCryptX.h"

#include "TestSupport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/RecordingUi.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

using namespace cadrelle::foundation;
using cadrelle::testing::readBytes;
using cadrelle::testing::TempFolder;
using cadrelle::testing::writeBytes;
using cadrelle::ui::RecordingUi;

namespace {

// The fixed frames further down were built with this key, so changing it makes them
// undecipherable. The failure cases alter its last character to get a wrong key.
const QString kKey = QStringLiteral("%&RmzP@wHj362Q417");

// The fractional hexadecimal digits of pi, computed here with Machin's
// formula pi = 16 atan(1/5) - 4 atan(1/239) in fixed point: word 0 is the
// whole part, words 1.. the fraction, 32 bits each, plus guard words that
// absorb the rounding of the series.
class FixedPoint {
  public:
    // Starts at zero. At least one word is needed, since word 0 holds the whole part.
    explicit FixedPoint(std::size_t words) : w_(words, 0) {}
    static FixedPoint one(std::size_t words) {
        FixedPoint f(words);
        f.w_[0] = 1;
        return f;
    }
    bool isZero() const {
        for (auto x : w_)
            if (x)
                return false;
        return true;
    }
    // Long division from the most significant word down, dropping what falls below the last word.
    // The remainder stays under d, so each quotient fits in 32 bits. For 1 / 5, word 0 gives 0
    // remainder 1, then word 1 is 2^32 / 5 = 0x33333333, remainder 1 again. d must not be 0.
    void divide(std::uint32_t d) {
        std::uint64_t rem = 0;
        for (auto& x : w_) {
            const std::uint64_t cur = (rem << 32) | x;
            x = static_cast<std::uint32_t>(cur / d);
            rem = cur % d;
        }
    }
    // Runs from the least significant word up, because the carry moves that way. The largest
    // product plus carry still fits in 64 bits. A carry out of word 0 is lost, so the result must
    // stay below 2^32.
    void multiply(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (auto it = w_.rbegin(); it != w_.rend(); ++it) {
            const std::uint64_t cur = std::uint64_t(*it) * m + carry;
            *it = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
    }
    // Adds or subtracts word by word from the least significant end, with a signed carry of -1, 0
    // or 1. For example 0 - 1 in the last word becomes 0xFFFFFFFF and borrows 1 from the word
    // before it. The other number must have at least as many words as this one.
    void add(const FixedPoint& o, bool subtract) {
        std::int64_t carry = 0;
        for (std::size_t i = w_.size(); i-- > 0;) {
            std::int64_t cur = std::int64_t(w_[i]) +
                               (subtract ? -std::int64_t(o.w_[i]) : std::int64_t(o.w_[i])) + carry;
            carry = 0;
            if (cur < 0) {
                cur += (std::int64_t(1) << 32);
                carry = -1;
            } else if (cur >= (std::int64_t(1) << 32)) {
                cur -= (std::int64_t(1) << 32);
                carry = 1;
            }
            w_[i] = static_cast<std::uint32_t>(cur);
        }
    }
    std::uint32_t word(std::size_t i) const { return w_[i]; }

  private:
    // Most significant word first; the loops above depend on this order.
    std::vector<std::uint32_t> w_;
};

// Sums the series 1/x - 1/(3x^3) + 1/(5x^5) and so on. x must be above 1, or the power never
// shrinks to zero and the loop does not end; x * x must also fit in 32 bits, as 239 * 239 = 57121
// does.
FixedPoint arctanInverse(std::uint32_t x, std::size_t words) {
    FixedPoint sum(words);
    FixedPoint power = FixedPoint::one(words);
    power.divide(x);
    // The power holds 1/x^(2k+1) and stops the loop once truncated to zero. For x = 5 and k = 1 it
    // is 1/125, so the term is 1/375 and is subtracted because k is odd.
    for (std::uint32_t k = 0; !power.isZero(); ++k) {
        FixedPoint term = power;
        term.divide(2 * k + 1);
        sum.add(term, k % 2 == 1);
        power.divide(x * x);
    }
    return sum;
}

std::vector<std::uint32_t> piFractionWords(std::size_t count) {
    // One word for the whole part, then the wanted fraction, then four guard words that are never
    // returned.
    const std::size_t words = 1 + count + 4;
    FixedPoint pi = arctanInverse(5, words);
    pi.multiply(4);
    // The factor 4 common to both terms is taken out: pi = 4 * (4 atan(1/5) - atan(1/239)). Hence
    // the multiplication by 4 both before and after this subtraction.
    pi.add(arctanInverse(239, words), true);
    pi.multiply(4);
    std::vector<std::uint32_t> out;
    // A whole part other than 3 points to the calculator itself, not to the cipher tables.
    EXPECT_EQ(pi.word(0), 3u);
    for (std::size_t i = 1; i <= count; ++i)
        out.push_back(pi.word(i));
    return out;
}

// Keys are passed as text, so raw key bytes travel as the characters Windows-1252 assigns to them.
QString keyFromHex(const char* hex) {
    return cadrelle::text::fromCp1252(QByteArray::fromHex(hex));
}

// Records the Progress events of one cipher object.
struct ProgressLog {
    // The lambda keeps the address of this log and the connection has no receiver object to end
    // it. The log must therefore not be copied or moved, and the cipher must not emit once the log
    // is gone.
    explicit ProgressLog(EnCryptX& cipher) {
        QObject::connect(&cipher, &EnCryptX::Progress, [this](int p) { percents.push_back(p); });
    }
    std::vector<int> percents;
};

// Reads four bytes with the most significant first: 01 23 45 67 gives 0x01234567. The quint8 casts
// stop bytes from 0x80 up being sign-extended. The caller must make sure o + 3 is inside the
// array.
std::uint32_t word(const QByteArray& b, int o) {
    return (std::uint32_t(quint8(b[o])) << 24) | (std::uint32_t(quint8(b[o + 1])) << 16) |
           (std::uint32_t(quint8(b[o + 2])) << 8) | quint8(b[o + 3]);
}

} // namespace

TEST(EnCryptX, PublishedConstantsAreTheHexadecimalDigitsOfPi) {
    // The tables are consecutive digits: 18 words for P, then 1024 for the S-boxes, which start at
    // word 18.
    const auto digits = piFractionWords(18 + 1024);
    for (std::size_t i = 0; i < 18; ++i)
        ASSERT_EQ(EnCryptX::publishedP()[i], digits[i]) << "P " << i;
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_EQ(EnCryptX::publishedS()[i], digits[18 + i]) << "S " << i;
}

TEST(EnCryptX, StandardLayoutPassesThePublishedTestVectors) {
    const struct {
        const char* key;
        std::uint32_t pL, pR, cL, cR;
    } vectors[] = {
        {"0000000000000000", 0x00000000, 0x00000000, 0x4EF99745, 0x6198DD78},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
        {"3000000000000000", 0x10000000, 0x00000001, 0x7D856F9A, 0x613063F2},
        {"1111111111111111", 0x11111111, 0x11111111, 0x2466DD87, 0x8B963C9D},
        {"0123456789ABCDEF", 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
        {"FEDCBA9876543210", 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
        {"7CA110454A1A6E57", 0x01A1D6D0, 0x39776742, 0x59C68245, 0xEB05282B},
        {"0131D9619DC1376E", 0x5CD54CA8, 0x3DEF57DA, 0xB1B8CC0B, 0x250F09A0},
        {"1C587F1C13924FEF", 0x30553228, 0x6D6F295A, 0x55CB3774, 0xD13EF201},
        {"E0FEE0FEF1FEF1FE", 0x01234567, 0x89ABCDEF, 0xC39E072D, 0x9FAC631D},
        {"0000000000000000", 0xFFFFFFFF, 0xFFFFFFFF, 0x014933E0, 0xCDAFF6E4},
        {"FEDCBA9876543210", 0xFFFFFFFF, 0xFFFFFFFF, 0x6B5C5A9C, 0x5D9E0A5A},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        // A new cipher for each row keeps the rows independent. Deciphering the result in place
        // must then give back the plain block.
        EnCryptX cipher(EnCryptX::SBoxLayout::Standard);
        cipher.setKey(keyFromHex(v.key));
        std::uint32_t L = v.pL, R = v.pR;
        cipher.encipherBlock(L, R);
        EXPECT_EQ(L, v.cL);
        EXPECT_EQ(R, v.cR);
        cipher.decipherBlock(L, R);
        EXPECT_EQ(L, v.pL);
        EXPECT_EQ(R, v.pR);
    }
}

TEST(EnCryptX, TheSystemsLayoutDeciphersFramesMadeElsewhere) {
    // Frames built outside this code (known random words) with the
    // interleaved S-boxes and the demonstration key.
    RecordingUi ui;
    EnCryptX cipher;
    EXPECT_EQ(cipher.DecryptString("D8C0B812BC9B2AFE4B096EDC12FF59DF", kKey, true), "7");
    EXPECT_EQ(cipher.DecryptString("CBF0C34DA74B9F475D786DC28DD82FB93CE845B399AE0101522"
                                   "89E3F6A4653FE",
                                   kKey, true),
              "12;Dr Müller é€");
    // No setKey is needed here: the DecryptString calls above left the cipher set up with kKey.
    std::uint32_t L = 0, R = 0;
    cipher.encipherBlock(L, R);
    EXPECT_EQ(L, 0x19E5BDD7u);
    EXPECT_EQ(R, 0x94DB2721u);
    EXPECT_TRUE(ui.messages().empty());
}

TEST(EnCryptX, RoundTripsAndFrameLengths) {
    RecordingUi ui;
    // A frame is 8 random bytes, 4 descriptor bytes and the text, rounded up to a multiple of 8.
    // So 4 characters give 16 bytes, 5 give 17 rounded to 24, and 1000 give 1012 rounded to 1016.
    // Accented letters and the euro sign count as one byte each.
    const struct {
        int chars;
        int frameBytes;
    } cases[] = {{1, 16}, {4, 16}, {5, 24}, {12, 24}, {13, 32}, {1000, 1016}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        QString text;
        for (int i = 0; i < c.chars; ++i)
            text += QChar(u"aé€Z 9;"[i % 7]);
        EnCryptX cipher;
        const QString hex = cipher.EncryptString(text, kKey, true);
        EXPECT_EQ(hex.size(), 2 * c.frameBytes);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(hex).hasMatch());
        EXPECT_EQ(EnCryptX().DecryptString(hex, kKey, true), text);
        EXPECT_EQ(EnCryptX().DecryptString(hex.toLower(), kKey, true), text);
        // Without hexadecimal: one character a byte.
        const QString raw = cipher.EncryptString(text, kKey, false);
        EXPECT_EQ(raw.size(), c.frameBytes);
        EXPECT_EQ(EnCryptX().DecryptString(raw, kKey, false), text);
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST(EnCryptX, TheSameTextEnciphersDifferentlyEachTime) {
    EnCryptX cipher;
    const QString a = cipher.EncryptString("7", kKey, true);
    const QString b = cipher.EncryptString("7", kKey, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(cipher.DecryptString(a, kKey, true), "7");
    EXPECT_EQ(cipher.DecryptString(b, kKey, true), "7");
    // The random words of the frame stay within 0..2147483647.
    for (int i = 0; i < 50; ++i) {
        QByteArray bytes("x");
        EnCryptX keyed;
        // EncryptByte replaces the bytes by the frame and leaves the object keyed, so the first
        // block can be deciphered directly. Chaining starts from zero, so no XOR is needed to see
        // the random words.
        keyed.EncryptByte(bytes, kKey);
        std::uint32_t L = word(bytes, 0), R = word(bytes, 4);
        keyed.decipherBlock(L, R);
        // The words are stored little-endian but read here big-endian, so the sign bit lands on
        // 0x80. For example 2147483647 is stored as FF FF FF 7F and reads as 0xFFFFFF7F, with that
        // bit clear.
        EXPECT_EQ(L & 0x80u, 0u) << "first word, byte 3 (little-endian high byte)";
        EXPECT_EQ(R & 0x80u, 0u);
    }
}

TEST(EnCryptX, EmptyTextsGiveEmptyResultsWithoutEvents) {
    RecordingUi ui;
    EnCryptX cipher;
    ProgressLog log(cipher);
    EXPECT_EQ(cipher.EncryptString("", kKey, true), "");
    EXPECT_EQ(cipher.DecryptString("", kKey, true), "");
    EXPECT_TRUE(log.percents.empty());
    EXPECT_TRUE(ui.calls().empty());
    QByteArray empty;
    // Unlike the string calls, which return an empty text, the byte call throws when there is
    // nothing to encipher.
    EXPECT_THROW(cipher.EncryptByte(empty, kKey), CipherError);
}

TEST(EnCryptX, ProgressFollowsTheThresholds) {
    RecordingUi ui;
    // Percentages go by blocks and are truncated: 4 characters make 2 blocks, hence 0, 50, 100,
    // and 5 make 3 blocks, hence 33 and 66 rather than 67.
    const struct {
        int chars;
        std::vector<int> percents;
    } cases[] = {{4, {0, 50, 100}}, {5, {0, 33, 66, 100}}};
    for (const auto& c : cases) {
        EnCryptX cipher;
        ProgressLog log(cipher);
        const QString hex = cipher.EncryptString(QString(c.chars, u'x'), kKey, true, false);
        EXPECT_EQ(log.percents, c.percents);
        // Both records are emptied so that the checks below see the deciphering alone.
        log.percents.clear();
        ui.clear();
        cipher.DecryptString(hex, kKey, true, true);
        EXPECT_EQ(log.percents, c.percents);
        // One pass of the window messages per block.
        EXPECT_EQ(ui.count(RecordingUi::Kind::ProcessEvents), hex.size() / 16);
    }
}

TEST(EnCryptX, ProgressOfALongFrameRisesToOneHundred) {
    RecordingUi ui;
    EnCryptX cipher;
    ProgressLog log(cipher);
    // The frame has 1016 / 8 = 127 blocks, more than there are whole percentages, so an event for
    // each block would repeat values and fail the strict rise checked below.
    cipher.EncryptString(QString(1000, u'x'), kKey, true);
    const auto& p = log.percents;
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_EQ(p.back(), 100);
    for (std::size_t i = 1; i < p.size(); ++i)
        EXPECT_GT(p[i], p[i - 1]);
}

TEST(EnCryptX, FailuresShowTheDecipheringBoxAndGiveNothing) {
    EnCryptX maker;
    // Three characters fill 15 of 16 bytes, so this frame is exactly 32 digits long; the edits
    // below rely on index 31 being the last one.
    const QString good = maker.EncryptString("012", kKey, true);

    // A frame whose descriptor says 0 bytes, and one whose descriptor is far
    // off, enciphered with the right key.
    auto frameWithDescriptor = [](std::int32_t n) {
        EnCryptX keyed;
        keyed.setKey(kKey);
        // The random words are left at zero. The descriptor goes into bytes 8 to 11, lowest byte
        // first, which leaves room for 4 bytes of text; a descriptor of 100 therefore cannot fit.
        QByteArray frame(16, '\0');
        for (int i = 0; i < 4; ++i)
            frame[8 + i] = char(std::uint32_t(n) >> (8 * i));
        std::uint32_t pL = 0, pR = 0;
        for (int o = 0; o < 16; o += 8) {
            // Each block is XORed with the enciphered block before it, the first with zero.
            // Without this chaining the descriptor would decipher to another value and the case
            // would not test what it says.
            std::uint32_t L = word(frame, o) ^ pL, R = word(frame, o + 4) ^ pR;
            keyed.encipherBlock(L, R);
            for (int i = 0; i < 4; ++i) {
                frame[o + i] = char(L >> (24 - 8 * i));
                frame[o + 4 + i] = char(R >> (24 - 8 * i));
            }
            pL = L;
            pR = R;
        }
        return EnCryptX::StringToHex(frame);
    };

    const QString size = "Incorrect size descriptor in Blowfish decryption";
    const QString length = "Incorrect data length in Blowfish decryption";
    const QString hexLength = "Incorrect hexadecimal text length in Blowfish decryption";
    const QString hexDigit = "Incorrect hexadecimal digit in Blowfish decryption";
    QString foreignDigit = good;
    foreignDigit[31] = u'G';
    // Each row breaks one thing and names the message expected for it. A wrong key is noticed
    // through a descriptor that does not fit the frame. The replacement of the last two digits by
    // a space and a 1 keeps the length right, so only the digit check can object.
    const struct {
        QString text;
        QString key;
        QString description;
    } cases[] = {
        {good.left(good.size() - 1), kKey, hexLength}, // odd length
        {good + "0", kKey, hexLength},
        {QString(32, u'Z'), kKey, hexDigit}, // not hexadecimal
        {foreignDigit, kKey, hexDigit},
        {good.left(good.size() - 2) + " 1", kKey, hexDigit},
        {good.left(16), kKey, length},                      // one block only
        {good + "00000000", kKey, length},                  // not a whole number of blocks
        {good, "%&RmzP@wHj362Q418", size},                  // wrong key
        {frameWithDescriptor(-2147483647 - 1), kKey, size}, // far-off descriptor
        {frameWithDescriptor(100), kKey, size},
        {frameWithDescriptor(0), kKey, "Empty data in Blowfish decryption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.text + " / " + c.key).toStdString());
        // A recorder for each case, so that the count of exactly one message covers this call
        // alone.
        RecordingUi ui;
        EXPECT_EQ(EnCryptX().DecryptString(c.text, c.key, true), "");
        const auto messages = ui.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Erreur de décryptage : \n" + c.description);
        EXPECT_EQ(messages[0].title, "Erreur...");
        EXPECT_EQ(messages[0].style, cadrelle::ui::vbExclamation);
    }
}

// This conversion is lenient where DecryptString refuses. Each pair is read up to its first
// foreign character: G1 gives 0 and 1G gives 1. A single digit left at the end makes a byte of its
// own, so ABC gives AB 0C.
TEST(EnCryptX, HexToStringQuirks) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"", {}},
        {"00FFab", QByteArray("\x00\xFF\xAB", 3)},
        {"G1", QByteArray(1, '\0')},
        {"1G", QByteArray(1, '\x01')},
        {" A", QByteArray(1, '\0')},
        {"ABC", QByteArray("\xAB\x0C", 2)},
        {"é0", QByteArray(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EnCryptX::HexToString(c.text), c.bytes);
    }
    // The explicit length is needed because the data starts with a zero byte. Leading zeros must
    // be kept, two digits a byte.
    EXPECT_EQ(EnCryptX::StringToHex(QByteArray("\x00\x0F\xA0", 3)), "000FA0");
}

TEST(EnCryptX, KeyAssignment) {
    // Enciphers one fixed block as a fingerprint of the key tables: equal results are taken as
    // equal tables.
    auto blockOf = [](EnCryptX& c) {
        std::uint32_t L = 0x01234567, R = 0x89ABCDEF;
        c.encipherBlock(L, R);
        return std::pair(L, R);
    };
    EnCryptX once, twice, unkeyed, other, reKeyed;
    once.setKey(kKey);
    twice.setKey(kKey);
    twice.setKey(kKey);
    EXPECT_EQ(blockOf(once), blockOf(twice));
    // An empty key changes nothing.
    twice.setKey("");
    EXPECT_EQ(blockOf(once), blockOf(twice));
    EXPECT_NE(blockOf(once), blockOf(unkeyed));
    // A second, different key gives the cipher of that key alone.
    other.setKey("autre clé");
    reKeyed.setKey(kKey);
    reKeyed.setKey("autre clé");
    // Holds only if setKey starts again from the initial tables instead of mixing the new key into
    // those left by the previous one.
    EXPECT_EQ(blockOf(other), blockOf(reKeyed));
    // Only the first 72 bytes of a key count.
    EnCryptX long1, long2;
    // The two keys differ at byte 73 only, past the 18 words of 4 bytes that P can take in. The
    // later key differs at byte 72, the last that counts.
    long1.setKey(QString(72, u'k') + "A");
    long2.setKey(QString(72, u'k') + "B");
    EXPECT_EQ(blockOf(long1), blockOf(long2));
    long2.setKey(QString(71, u'k') + "B");
    EXPECT_NE(blockOf(long1), blockOf(long2));
    // An empty key argument uses the tables as they stand.
    EnCryptX plain;
    // The same object does both steps, as the tables in use are the only thing linking them when
    // no key is given.
    EXPECT_EQ(plain.DecryptString(plain.EncryptString("abc", "", true), "", true), "abc");
}

TEST(EnCryptX, FileOperations) {
    TempFolder tmp;
    RecordingUi ui;
    EnCryptX cipher;
    const QString in = tmp.file("in.bin");
    const QString enc = tmp.file("out.enc");
    const QString dec = tmp.file("back.bin");
    // The length is given because of the leading zero byte, which would otherwise end the data at
    // once.
    const QByteArray data("\x00\x01payload\xFF", 10);
    writeBytes(in, data);

    EXPECT_FALSE(cipher.EncryptFile(tmp.file("missing"), enc, true, kKey));
    EXPECT_FALSE(QFile::exists(enc));
    writeBytes(enc, "keep");
    // The third argument allows an existing output to be replaced; with false the call fails and
    // the old content must survive.
    EXPECT_FALSE(cipher.EncryptFile(in, enc, false, kKey));
    EXPECT_EQ(readBytes(enc), QByteArray("keep"));
    // The old file is far longer than the new one, so a write that did not truncate would show in
    // the size: 10 bytes plus 12 of header, rounded up, make 24.
    writeBytes(enc, QByteArray(4096, 'o'));
    EXPECT_TRUE(cipher.EncryptFile(in, enc, true, kKey));
    EXPECT_EQ(readBytes(enc).size(), 24);

    writeBytes(dec, QByteArray(4096, 'o'));
    EXPECT_FALSE(cipher.DecryptFile(enc, dec, false, kKey));
    EXPECT_EQ(readBytes(dec).size(), 4096);
    EXPECT_TRUE(cipher.DecryptFile(enc, dec, true, kKey));
    EXPECT_EQ(readBytes(dec), data);

    // A wrong key or an empty input: false, output untouched, nothing shown.
    writeBytes(dec, "old");
    EXPECT_FALSE(EnCryptX().DecryptFile(enc, dec, true, "wrong key"));
    EXPECT_EQ(readBytes(dec), QByteArray("old"));
    writeBytes(tmp.file("empty"), "");
    EXPECT_FALSE(cipher.EncryptFile(tmp.file("empty"), tmp.file("e.enc"), true, kKey));
    EXPECT_FALSE(QFile::exists(tmp.file("e.enc")));
    // A missing output folder makes the call fail.
    EXPECT_FALSE(cipher.EncryptFile(in, tmp.path() + "/nofolder/x.enc", true, kKey));
    // File calls report failure by their return value alone, unlike DecryptString, which shows a
    // box.
    EXPECT_TRUE(ui.messages().empty());
}
