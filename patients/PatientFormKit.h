#pragma once
// Small pieces shared by the patient windows: the look of their push
// buttons, the Jet SQL literals of the values they write, and the text of a
// failure of the storage layer as their messages show it.

#include "platform/activex/PropertyBag.h"
#include "platform/jet/JetError.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace cadrelle::patients {

// The stored properties of a push button: back colour, text colour, the
// text colour while the mouse is over it (the text colour when 0 is given)
// and the font (VB-packed colours).
activex::PropertyBag knobLook(std::uint32_t back, std::uint32_t fore, const QFont& font,
                              std::uint32_t foreOver = 0);

// A value written into Jet SQL text as a literal: 'text' with its
// apostrophes doubled, #yyyy/mm/dd# for a date, True/False, a number, Null
// for an invalid QVariant. The storage layer binds every literal, so the
// value never changes what the statement does.
QString jetLiteral(const QVariant& value);

// The date that a text "dd/mm/yyyy" reads as; an invalid QDate otherwise.
QDate dateOfText(const QString& text);

} // namespace cadrelle::patients
