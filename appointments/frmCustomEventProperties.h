#pragma once
// frmCustomEventProperties, "Custom Event Properties": the first five
// custom properties of the appointment being edited, one row each (name
// and value), rewritten on "Ok". Counted as an open modal dialog.
//
// Decision where the dialog had none: "Ok" rewrites only the properties
// it showed; properties beyond the fifth are kept. A name is taken without
// its leading and trailing blanks, a value as typed; a row without name is
// skipped; of two rows with one name the later wins.

#include "platform/calendar/model/CalendarTypes.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <QStringList>

class QLineEdit;

namespace cadrelle::appointments {

class frmCustomEventProperties : public forms::Form {
    Q_OBJECT
  public:
    frmCustomEventProperties();
    // Loads the dialog (when needed) and shows the event's properties.
    void SetEvent(const calendar::CalendarEventPtr& pEvent);

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    void cmdOk_Click();
    calendar::CalendarEventPtr m_pEvent;
    QStringList shown_; // the names shown, as read
    forms::ControlArray<QLineEdit> editPropName{QStringLiteral("editPropName")};
    forms::ControlArray<QLineEdit> editPropValue{QStringLiteral("editPropValue")};
};

} // namespace cadrelle::appointments
