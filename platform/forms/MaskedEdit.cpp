/*
 * Builds a digit mask on top of QLineEdit's input mask. The mask is kept in the forms' notation,
 * and qtMask() translates it again whenever the mask or the prompt changes. Text set from code
 * first goes through fitToMask(), which completes or refuses it before the box is touched. Reading
 * goes through maskedText(), whose positions correspond to those of mask_, so clipText() and
 * isComplete() walk the two side by side.
 */
#include "MaskedEdit.h"

namespace cadrelle::forms {

namespace {

bool isPlace(QChar m) {
    return m == QLatin1Char('#');
}

// Qt's own mask notation: "9" a digit place, literals escaped.
QString qtMask(const QString& mask, QChar prompt) {
    static const QString meta = QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;");
    QString out;
    for (QChar m : mask) {
        if (isPlace(m)) {
            out += QLatin1Char('9');
        } else {
            // Characters with a meaning in Qt masks need a backslash to stand for themselves: "A#"
            // becomes "\A9" before the prompt is added.
            if (meta.contains(m))
                out += QLatin1Char('\\');
            out += m;
        }
    }
    // Qt takes the character after the semicolon as the sign for blanks: "##/##" with prompt "_"
    // gives "99/99;_".
    return out + QLatin1Char(';') + prompt;
}

} // namespace

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskedEdit::setMask(const QString& mask) {
    mask_ = mask;
    applyMask();
}

void MaskedEdit::setPromptChar(QChar prompt) {
    prompt_ = prompt;
    applyMask();
}

void MaskedEdit::applyMask() {
    setInputMask(mask_.isEmpty() ? QString() : qtMask(mask_, prompt_));
}

QString MaskedEdit::emptyText(const QString& mask, QChar prompt) {
    QString out = mask;
    for (QChar& c : out)
        if (isPlace(c))
            c = prompt;
    return out;
}

// The index j is the reading position in text. With "##/##/####", "12031985" gives "12/03/1985"
// and "123" gives "12/3_/____", but "1/2" is refused because the second place meets "/".
std::optional<QString> MaskedEdit::fitToMask(const QString& mask, QChar prompt,
                                             const QString& text) {
    QString out;
    int j = 0;
    for (QChar m : mask) {
        if (isPlace(m)) {
            if (j >= text.size()) {
                out += prompt;
                continue;
            }
            const QChar c = text.at(j);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out += c;
            else if (c == prompt || c == QLatin1Char(' '))
                out += prompt;
            else
                return std::nullopt;
            ++j;
        } else {
            // Literals are optional in the text: j advances only on a match, and the mask's own
            // literal is written either way.
            if (j < text.size() && text.at(j) == m)
                ++j;
            out += m;
        }
    }
    // Characters left over once the mask is used up mean that the text does not fit.
    if (j < text.size())
        return std::nullopt;
    return out;
}

QString MaskedEdit::maskedText() const {
    if (mask_.isEmpty())
        return text();
    // Qt shows the blank places with the prompt character.
    return displayText();
}

bool MaskedEdit::setMaskedText(const QString& value) {
    if (mask_.isEmpty()) {
        setText(value);
        return true;
    }
    const auto fitted = fitToMask(mask_, prompt_, value);
    if (!fitted)
        return false;
    // Qt takes blanks for the places left empty.
    QString qt = *fitted;
    // Only digit places are blanked, so a literal that equals the prompt character stays.
    for (int i = 0; i < qt.size() && i < mask_.size(); ++i)
        if (isPlace(mask_.at(i)) && qt.at(i) == prompt_)
            qt[i] = QLatin1Char(' ');
    setText(qt);
    return true;
}

QString MaskedEdit::clipText() const {
    if (mask_.isEmpty())
        return text();
    const QString shown = maskedText();
    QString out;
    for (int i = 0; i < shown.size() && i < mask_.size(); ++i)
        if (isPlace(mask_.at(i)) && shown.at(i) != prompt_)
            out += shown.at(i);
    return out;
}

// Without a mask there is no place to check, and the result is true.
bool MaskedEdit::isComplete() const {
    const QString shown = maskedText();
    for (int i = 0; i < mask_.size(); ++i)
        if (isPlace(mask_.at(i)) && (i >= shown.size() || shown.at(i) == prompt_))
            return false;
    return true;
}

} // namespace cadrelle::forms
