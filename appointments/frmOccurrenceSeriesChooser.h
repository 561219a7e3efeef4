#pragma once
// frmOccurrenceSeriesChooser, "Evènement récurrent : ": asks whether one
// occurrence or the whole series of a recurring appointment is meant, for
// opening or for deleting. The caller sets m_strEventSubject, m_bOcurrence
// (the option preselected) and m_bDeleteRequest, shows it, then reads m_bOK
// and m_bOcurrence. The members keep their values between uses. It does
// not count as an open modal dialog and has no close box; Enter is OK and
// Escape "Annuler".

#include "mainwindow/Windows.h"
#include "platform/forms/Form.h"

class QLabel;
class QRadioButton;

namespace cadrelle::appointments {

class frmOccurrenceSeriesChooser : public forms::Form, public mainwindow::OccurrenceSeriesChooser {
    Q_OBJECT
  public:
    frmOccurrenceSeriesChooser();
    void showModal(QWidget* owner) override { Form::showModal(owner); }

  protected:
    void design(forms::FormWindow& w) override;
    void onLoad() override;

  private:
    QLabel* txtDescription = nullptr;
    QLabel* txtAction = nullptr;
    QRadioButton* optOccurrence = nullptr;
    QRadioButton* optSeries = nullptr;
};

} // namespace cadrelle::appointments
