#pragma once
// The web client's About box: the agenda program's (mainwindow/frmIntro.h)
// with the web client's name. Caption and Label3 "Cadrelle Client", then
// the caption "Cadrelle Client Version " + major.minor.revision (three
// numbers, also when the revision is 0), repeated in Label5; Label6 its
// design text + "-" + the current year; the labels Label2(1) "Client
// Cadrelle serveur", Label2(2) "Cette version permet de se connecter " and
// Label2(3) "à un serveur web Cadrelle" followed by 20 blanks, the last
// two right-aligned. Any click or key closes it, as the agenda program's.

#include "mainwindow/frmIntro.h"

namespace cadrelle::webclient {

// The design text of Label6, before the current year.
inline const QString kAboutLabel6Text = QStringLiteral("Cadrelle 2008");

class frmIntro : public mainwindow::frmIntro {
    Q_OBJECT
  public:
    frmIntro() = default;

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
};

} // namespace cadrelle::webclient
