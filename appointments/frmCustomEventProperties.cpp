/*
 * Shows the first custom properties of an event in five rows of text boxes and writes them back
 * into that same event on "Ok". SetEvent loads the form and remembers the event and the names
 * shown; cmdOk_Click rebuilds the property set from the rows and from what was not shown. "Cancel"
 * only unloads, so the event stays untouched.
 */
#include "frmCustomEventProperties.h"

#include "platform/calendar/model/CalendarEvent.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"

#include <QLabel>
#include <QLineEdit>

namespace cadrelle::appointments {

namespace {
constexpr int kRows = 5;
}

frmCustomEventProperties::frmCustomEventProperties()
    : Form(QStringLiteral("frmCustomEventProperties"), Counting::Counted) {}

void frmCustomEventProperties::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Custom Event Properties"));
    w.setClientSizeTwips(5670, 2970);
    const QFont captionFont = forms::formFont(QStringLiteral("Arial"), 8.25, true);
    QLabel* name = forms::addLabel(&w, QStringLiteral("lblName"), QStringLiteral("Property name"),
                                   {120, 60, 2535, 240});
    QLabel* value = forms::addLabel(&w, QStringLiteral("lblValue"), QStringLiteral("Value"),
                                    {2730, 60, 2775, 240});
    for (QLabel* l : {name, value}) {
        l->setFont(captionFont);
        forms::setForeColor(l, 0xC00000);
    }
    for (int i = 0; i < kRows; ++i) {
        // Rows start at 330 and follow every 375 twips; the fifth starts at 1830 and ends at 2145,
        // above the buttons at 2280.
        editPropName.add(i, forms::addTextBox(&w, QString(), {120, 330.0 + i * 375, 2535, 315}));
        editPropValue.add(i, forms::addTextBox(&w, QString(), {2730, 330.0 + i * 375, 2775, 315}));
    }
    QWidget* ok = forms::addKnobwell(&w, QStringLiteral("cmdOk"), QStringLiteral("Ok"),
                                     {2730, 2280, 1275, 450});
    QWidget* cancel = forms::addKnobwell(&w, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                                         {4230, 2280, 1275, 450});
    forms::setDefaultButton(ok);
    forms::setCancelButton(cancel);
    forms::onClick(ok, this, [this] { cmdOk_Click(); });
    forms::onClick(cancel, this, [this] { unload(); });
}

void frmCustomEventProperties::onLoad() {
    for (int i = 0; i < kRows; ++i) {
        editPropName(i)->clear();
        editPropValue(i)->clear();
    }
}

void frmCustomEventProperties::SetEvent(const calendar::CalendarEventPtr& pEvent) {
    if (!pEvent)
        return;
    // Loading comes before filling: design creates the boxes and onLoad empties them, so texts set
    // earlier would have no box or be lost.
    load();
    if (!isLoaded())
        return;
    m_pEvent = pEvent;
    // The names are kept as read, so that "Ok" can tell a property the user renamed or emptied
    // from one that had no row.
    shown_ = pEvent->customProperties.names().mid(0, kRows);
    for (int i = 0; i < shown_.size(); ++i) {
        editPropName(i)->setText(shown_[i]);
        editPropValue(i)->setText(pEvent->customProperties.value(shown_[i]).toString());
    }
}

void frmCustomEventProperties::cmdOk_Click() {
    if (m_pEvent) {
        calendar::CustomProperties& props = m_pEvent->customProperties;
        // The rows first, then the properties beyond the fifth, in order.
        QList<QPair<QString, QVariant>> kept;
        // Collected before clear() below, which would lose them.
        for (const QString& name : props.names())
            if (!shown_.contains(name))
                kept.append({name, props.value(name)});
        props.clear();
        for (int i = 0; i < kRows; ++i) {
            const QString name = editPropName(i)->text().trimmed();
            if (!name.isEmpty())
                props.setValue(name, editPropValue(i)->text());
        }
        // A name typed in a row wins over a kept property. With seven properties, typing the sixth
        // one's name in a row keeps the typed value, and only the seventh is added back here.
        for (const auto& [name, value] : kept)
            if (!props.contains(name))
                props.setValue(name, value);
    }
    unload();
}

} // namespace cadrelle::appointments
