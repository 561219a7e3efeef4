#pragma once
// Placing the designed controls of a form: each control gets its object
// name (the control's name in the form, "txtNom", "cmdOK") and its place in
// twips (1440 per inch, 15 per pixel), as the forms were designed.
//
// Labels show their caption as plain text, never as markup. Push buttons
// are the program's Knobwell controls, placed by ProgID
// ("Knobfest.Knobwell") with the look every form uses (button type 14);
// their Click is connected with Buttons.h onClick(). A button that cannot
// be created (its library missing) throws std::runtime_error with the
// reason: the form then does not open, and says why (Form::load()).
//
// textOf()/setTextOf() read and write the text of any box or caption
// (line and multi-line boxes, masked boxes as their whole masked text,
// combo boxes as Lists.h comboText(), labels, buttons), so control arrays
// of mixed kinds read alike. setForeColor()/setBackColor() take VB-packed
// colours, and foreColor()/backColor() read them back.

#include "platform/activex/PropertyBag.h"
#include "platform/activex/UserControl.h"
#include "platform/forms/Lists.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace cadrelle::forms {

class MaskedEdit;

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

QRect toPixels(const TwipsRect& at);

// Names and places a widget.
QWidget* place(QWidget* widget, const QString& name, const TwipsRect& at);

QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const TwipsRect& at,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
QLineEdit* addTextBox(QWidget* parent, const QString& name, const TwipsRect& at);
QPlainTextEdit* addMultiLineBox(QWidget* parent, const QString& name, const TwipsRect& at);
MaskedEdit* addMaskedEdit(QWidget* parent, const QString& name, const QString& mask,
                          const TwipsRect& at);
QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption,
                       const TwipsRect& at);
QRadioButton* addOption(QWidget* parent, const QString& name, const QString& caption,
                        const TwipsRect& at);
QComboBox* addComboBox(QWidget* parent, const QString& name, ComboStyle style, const TwipsRect& at);
QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption,
                    const TwipsRect& at);

// A Knobwell push button: button type 14, the caption, focus rectangle
// shown, then the keys of `extra` (which may override those).
activex::UserControl* addKnobwell(QWidget* parent, const QString& name, const QString& caption,
                                  const TwipsRect& at,
                                  const activex::PropertyBag& extra = activex::PropertyBag());

QFont formFont(const QString& family, double points, bool bold = false, bool italic = false,
               bool underline = false);

QString textOf(const QWidget* control);
void setTextOf(QWidget* control, const QString& text);

void setForeColor(QWidget* control, std::uint32_t vbColor);
std::uint32_t foreColor(const QWidget* control);
void setBackColor(QWidget* control, std::uint32_t vbColor);
std::uint32_t backColor(const QWidget* control);

} // namespace cadrelle::forms
