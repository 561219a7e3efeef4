#pragma once
// Text comparison as Jet does it: letter case ignored, accents significant
// ("RÉSERVATION" = "Réservation", "Réservation" != "Reservation"), and
// Jet's LIKE: "*" any run of characters, "?" one character, "#" one digit,
// "[abc]" one of the listed characters, "[!abc]" none of them, "[a-z]" a
// range; "%" and "_" are plain characters. Both are registered on every
// connection: the collation serves =, <, ORDER BY, GROUP BY and unique
// indexes of text columns, like() replaces SQLite's (whose first argument
// is the pattern).

#include <QString>
#include <QStringView>

#include <optional>

struct sqlite3;

namespace cadrelle::jet {

// <0, 0, >0 as a orders before, with or after b.
int compareText(QStringView a, QStringView b);

// Whether text matches the Jet LIKE pattern (case ignored, accents
// significant). A "[" without its "]" makes the pattern invalid: *valid is
// then false and the result false.
bool jetLike(QStringView pattern, QStringView text, bool* valid = nullptr);

// The bounds, in the text collation, of the texts a LIKE pattern can match:
// the pattern's fixed beginning (the characters before its first wildcard),
// spelled in the letter case that orders first, as the lower bound; the
// beginning followed by characters that order after every other as the
// upper bound. Every text of at most 255 characters that jetLike(pattern,
// text) matches lies between them (both included), so an index in the
// collation can serve the pattern. The beginning is cut before any
// character for which that could fail: one whose case variants differ for
// the collation at more than accents and case, one that the collation
// reads together with what precedes it, or with what follows it unless its
// own weights still come first, a combining mark, a control character; and
// it does not end on a character that a following mark could change. No
// bounds (nullopt) when nothing of the beginning remains or the pattern is
// invalid.
struct LikeBounds {
    QString lower, upper;
};
std::optional<LikeBounds> likePrefixBounds(QStringView pattern);

namespace detail {
// Registers the collation (named kCollation) and like() on a connection.
// Returns an SQLite result code.
int registerTextFunctions(sqlite3* db);
} // namespace detail

} // namespace cadrelle::jet
