#pragma once
// The text and file cipher that the agenda program, the web client, the
// launcher and the agenda server share.
//
// Blowfish (16 rounds, published F function, key schedule and P constants)
// whose four S-boxes take the 1024 published S-box constants interleaved:
// box k, entry x starts as constant number 4x + k (constants counted from 0
// in published order). Blocks are two big-endian 32-bit words, chained (CBC)
// from an all-zero block. Before enciphering, n data bytes (n >= 1) become a
// frame of N = n + 12 rounded up to a multiple of 8 bytes:
//
//   offset 0   4 bytes  random whole number 0..2147483647, little-endian
//   offset 4   4 bytes  random whole number 0..2147483647, little-endian
//   offset 8   4 bytes  n, signed 32-bit, little-endian
//   offset 12  n bytes  the data, then zero bytes up to N
//
// so the same text enciphers differently every time. Texts and keys become
// bytes in Windows-1252; enciphered texts are written as uppercase
// hexadecimal digits, two a byte.
//
// Decisions of this implementation:
// - The random words come from the system's secure generator.
// - Assigning a second, different key restarts the key schedule from the
//   starting tables, so an object keyed twice enciphers exactly as a new
//   object keyed once with the second key (keying on top of keyed tables
//   would give a cipher no other party could reproduce).
// - Frame validation failures carry these descriptions: a length that is not
//   a whole number of blocks or under 16 bytes, "Incorrect data length in
//   Blowfish decryption"; a descriptor outside N - 19 .. N - 12, "Incorrect
//   size descriptor in Blowfish decryption"; a descriptor under 1, "Empty
//   data in Blowfish decryption".
// - DecryptString refuses a hexadecimal text of odd length ("Incorrect
//   hexadecimal text length in Blowfish decryption") or with a character
//   that is not a hexadecimal digit ("Incorrect hexadecimal digit in
//   Blowfish decryption"): read leniently, such a text changes bytes of the
//   frame's last block and can decipher to wrong data that passes the frame
//   checks. HexToString itself keeps its lenient reading.
// - The key is never part of the program: see readSharedCipherKey() in
//   modAPI.h.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace cadrelle::foundation {

// A failure of DecryptByte (or of EncryptByte on an empty array).
class CipherError : public std::runtime_error {
  public:
    explicit CipherError(const QString& description);
    QString description() const { return description_; }

  private:
    QString description_;
};

class EnCryptX : public QObject {
    Q_OBJECT

  public:
    // How the S-boxes take the published constants: Interleaved is this
    // system's arrangement (box k, entry x = constant 4x + k); Standard is the
    // published one (box k, entry x = constant 256k + x), for checking the
    // cipher against the published test vectors.
    enum class SBoxLayout { Interleaved, Standard };

    explicit EnCryptX(QObject* parent = nullptr);
    explicit EnCryptX(SBoxLayout layout, QObject* parent = nullptr);

    // Applies Key first when it is not empty, then turns the array (at least
    // one byte and less than 2 GiB - 24 bytes, else CipherError) into the
    // enciphered frame described above.
    // Progress is raised as the blocks go, and window messages run once per
    // block. ShowProgressBar is accepted and ignored.
    void EncryptByte(QByteArray& byteArray, const QString& Key, bool ShowProgressBar = false);

    // An empty Text gives "" at once (no frame, no Progress). Otherwise the
    // enciphered frame, in uppercase hexadecimal when OutputInHex, else as a
    // text of one character a byte.
    QString EncryptString(const QString& Text, const QString& Key, bool OutputInHex,
                          bool ShowProgressBar = false);

    // An empty Text gives "" at once. Hexadecimal input (IsTextInHex) must be
    // pairs of hexadecimal digits (either letter case). Any failure shows the
    // box "Erreur de décryptage : ", a line break and the failure's
    // description, warning icon, title "Erreur...", and gives "".
    QString DecryptString(const QString& Text, const QString& Key, bool IsTextInHex,
                          bool ShowProgressBar = false);

    // Applies Key first when it is not empty, deciphers every block, checks
    // the frame and leaves only the data bytes in the array. Throws
    // CipherError when the frame is not valid (the array's contents are then
    // unspecified); a wrong key almost always ends there.
    void DecryptByte(QByteArray& byteArray, const QString& Key, bool ShowProgressBar = false);

    // The write-only Key property: a value different from the current key
    // (exact comparison) keys the tables; the same value, or an empty text,
    // changes nothing.
    void setKey(const QString& New_Value);

    // Whole-file operations: false when InFile is missing or empty, when
    // OutFile exists and Overwrite is false (OutFile untouched), or on any
    // failure (nothing shown). OutFile is replaced whole, atomically.
    bool EncryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                     const QString& Key);
    bool DecryptFile(const QString& InFile, const QString& OutFile, bool Overwrite,
                     const QString& Key);

    // The published constants, in published order.
    static const std::array<std::uint32_t, 18>& publishedP();
    static const std::array<std::uint32_t, 1024>& publishedS();

    // One block through the current tables (no frame, no chaining): for the
    // published test vectors.
    void encipherBlock(std::uint32_t& L, std::uint32_t& R) const;
    void decipherBlock(std::uint32_t& L, std::uint32_t& R) const;

    // Each byte as two uppercase hexadecimal digits.
    static QString StringToHex(const QByteArray& bytes);
    // Characters taken two at a time; each pair is read as a hexadecimal
    // number (either case) up to its first non-hexadecimal character (a pair
    // starting with one gives 0, "A?" gives 10); a last single character is
    // read alone. One byte per pair.
    static QByteArray HexToString(const QString& text);

  signals:
    // Percent done of the block loop: 0 after the first block, then each time
    // the next whole percent is passed, and 100 at the end (a 16-byte frame
    // gives 0, 50, 100).
    void Progress(int Percent);

  private:
    void resetTables();
    void runKeySchedule(const QByteArray& key);
    std::uint32_t RoundFunction(std::uint32_t x) const;
    // Raises Progress when the block at offset o (frame length n) passes the
    // threshold, then lets window messages run once.
    void blockDone(int o, int n, std::int64_t& threshold);

    SBoxLayout layout_;
    std::array<std::uint32_t, 18> P_{};
    std::array<std::array<std::uint32_t, 256>, 4> S_{};
    QString currentKey_;
};

} // namespace cadrelle::foundation
