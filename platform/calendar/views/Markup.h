#pragma once
// The markup texts that appointments may carry, drawn from a small subset of
// elements: StackPanel, TextBlock, Bold, Italic, Underline, Run (Foreground),
// LineBreak and Hyperlink. Bindings of the form /Calendar/Events/Event/Subject
// (also Body, Location) take the appointment's values. Hyperlinks are drawn
// as links and never opened by the calendar. Values are escaped, so an
// appointment's text never becomes markup itself.

#include <QString>

namespace cadrelle::calendar {

struct MarkupBindings {
    QString subject;
    QString body;
    QString location;
};

// The markup turned into the HTML subset that QTextDocument draws. An
// element outside the subset keeps its text and loses its effect.
QString markupToHtml(const QString& markup, const MarkupBindings& bindings);

} // namespace cadrelle::calendar
