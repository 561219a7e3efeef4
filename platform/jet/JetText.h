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

struct sqlite3;

namespace cadrelle::jet {

// <0, 0, >0 as a orders before, with or after b.
int compareText(QStringView a, QStringView b);

// Whether text matches the Jet LIKE pattern (case ignored, accents
// significant). A "[" without its "]" makes the pattern invalid: *valid is
// then false and the result false.
bool jetLike(QStringView pattern, QStringView text, bool* valid = nullptr);

namespace detail {
// Registers the collation (named kCollation) and like() on a connection.
// Returns an SQLite result code.
int registerTextFunctions(sqlite3* db);
} // namespace detail

} // namespace cadrelle::jet
