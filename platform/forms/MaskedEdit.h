#pragma once
// The masked edit box: a one-line box whose text follows a mask, such as
// the date box "##/##/####" and the time box "##:##:##".
//
// Mask: "#" is a place for one digit; every other character is a literal
// that stands in the text as it is. Places not yet filled show the prompt
// character ("_" unless set otherwise), so an empty date box reads
// "__/__/____" and a half-typed one "12/03/____": the text of the box is
// always the whole mask, literals and prompts included (maskedText()).
//
// Typing: a digit fills the place at the cursor (literals are skipped),
// any other character is refused. Pasting fills the places in order with
// the pasted digits; literals in the pasted text that match the mask are
// skipped ("12/03/1985" and "12031985" paste alike); pasted text that does
// not fit changes nothing. Setting the text from code (setMaskedText)
// accepts the same texts as a paste, and also prompts in digit places;
// any other text is refused (false) and the box keeps its text. Every
// change, typed or set, runs the Change handlers (textChanged).
//
// Without a mask (empty), the box is a plain text box.

#include <QLineEdit>

#include <optional>

namespace cadrelle::forms {

class MaskedEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    QString mask() const { return mask_; }
    void setMask(const QString& mask);
    QChar promptChar() const { return prompt_; }
    void setPromptChar(QChar prompt);

    // The whole text: filled places, literals and prompts.
    QString maskedText() const;
    // Takes a text made for the mask (see the header comment). True when
    // taken; the empty text empties every place.
    bool setMaskedText(const QString& text);
    // Only the typed characters, without literals and prompts.
    QString clipText() const;
    // Whether every digit place is filled.
    bool isComplete() const;

    // The text the mask gives an empty box ("__/__/____").
    static QString emptyText(const QString& mask, QChar prompt = QLatin1Char('_'));
    // The digits of a text laid into a mask (see setMaskedText); nothing
    // when the text does not fit.
    static std::optional<QString> fitToMask(const QString& mask, QChar prompt, const QString& text);

  private:
    void applyMask();
    QString mask_;
    QChar prompt_ = QLatin1Char('_');
};

} // namespace cadrelle::forms
