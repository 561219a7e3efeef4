#pragma once
// The text of one INI file in the profile-string format, held as its lines
// so that a change touches one line and leaves every other byte as it was
// (comments, junk lines, blank lines, line ends, duplicate sections).
//
// Reading rules, those of the profile-string functions:
// - a section starts at a line whose first non-blank character is "["; its
//   name is the text up to "]" (or the end of the line), blanks trimmed;
// - a key line is "name=value"; name and value lose their surrounding blanks
//   and tabs, and one pair of matching quotes ("..." or '...') around the
//   value is removed;
// - lines starting with ";" and lines without "=" are never keys;
// - section and key names match without regard to letter case; the first
//   section and the first key of a name win; names asked for or written
//   lose blanks and tabs at both ends (only those), as the file's lines do;
// - lines before the first section belong to no section.
// Bytes are Windows-1252, one byte a character.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace cadrelle::settings {

class IniDocument {
  public:
    IniDocument() = default;
    explicit IniDocument(const QByteArray& bytes);

    // The value of the key, or nothing when the section or the key is
    // missing. A key present with an empty value gives an empty text.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Sets the key: its line is rewritten in place (the key keeps the
    // spelling it had in the file); a missing key is added after the last
    // non-blank line of the section; a missing section is added at the end
    // of the text. Line ends follow the text's own (CR LF when it has
    // none). Returns false and changes nothing when a name or the value
    // cannot stand in the format: a line break in any of them, an empty
    // section or key, a section holding "]", a key holding "=" or starting
    // with "[" or ";".
    bool setValue(const QString& section, const QString& key, const QString& value);

    // The whole text, byte for byte what was read except the lines set.
    QByteArray toBytes() const;

  private:
    struct Line {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n", "\n" or "" (last line without one)
    };
    // Index of the first line of the section's header, or -1.
    int findSection(const QString& section) const;
    // Index one past the section's last line (the next header or the end).
    int sectionEnd(int header) const;
    int findKey(int header, const QString& key) const;
    QByteArray lineEnd() const;
    // Gives a line without one its line end (eol), keeping its text as the
    // file will read it again.
    static void endLine(Line& line, const QByteArray& eol);

    std::vector<Line> lines_;
};

// True when a line would be a key line, and then its name and raw value
// (blanks trimmed, quotes kept).
bool splitKeyLine(const QByteArray& line, QByteArray* name, QByteArray* value);

// The value with one pair of matching surrounding quotes removed.
QByteArray unquote(const QByteArray& value);

} // namespace cadrelle::settings
