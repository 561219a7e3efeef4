#pragma once
// Text made safe for an HTML mail body: the characters that HTML reads as
// markup become entities, and every character beyond ASCII becomes its
// entity, so that the body survives any charset a mail client assumes.

#include <QString>

namespace cadrelle::reminders {

// The entity of one character: the HTML 4 named entity when there is one
// ("é" -> "&eacute;", "€" -> "&euro;", "™" -> "&trade;", U+00A0 ->
// "&nbsp;"), "&amp;", "&lt;", "&gt;", "&quot;" for the markup characters,
// "&#N;" for any other character beyond ASCII; empty for a plain ASCII
// character (which stands for itself).
QString htmlEntity(char32_t code);

// The text with every character that needs one replaced by its entity (see
// htmlEntity). Tabs, line breaks and other ASCII characters are kept. A lone
// surrogate (not a character) is dropped.
QString escapeHtml(const QString& text);

} // namespace cadrelle::reminders
