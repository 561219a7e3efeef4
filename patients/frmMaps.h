#pragma once
// The map window: "Localisation de l'adresse : © Google Maps" with its
// button "Quitter". The filled map page (MapPage.h) is handed to the
// system's web browser when the window loads; the window keeps the page
// file while it is open and deletes it (and its private folder) when it
// closes, however it closes.

#include "patients/MapPage.h"
#include "platform/forms/Form.h"

#include <memory>

class QLabel;

namespace cadrelle::patients {

class MapsWindow : public forms::Form {
    Q_OBJECT
  public:
    MapsWindow();
    ~MapsWindow() override;

    // Shows the page modally (the window owns it from now on) and returns
    // once the window has closed and the page file is gone.
    void showPage(std::unique_ptr<MapPageFile> page, QWidget* owner);
    // The page on show (null when none).
    const MapPageFile* page() const { return page_.get(); }

    void Knobwell1_Click();

  protected:
    void design(forms::FormWindow& window) override;
    void onLoad() override;
    void onUnload() override;

  private:
    std::unique_ptr<MapPageFile> page_;
};

// The program's map window.
MapsWindow& frmMaps();

} // namespace cadrelle::patients
