/*
 * Shows a modal window around a page file that it hands to the system's browser. showPage stores
 * the page and then calls showModal; onLoad passes the file to mapPageOpener and writes the
 * outcome in the label, and onUnload drops the page. frmMaps gives its callers one shared window,
 * so page_ holds one page at a time.
 */
#include "patients/frmMaps.h"

#include "platform/activex/UserControl.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Designer.h"

#include <QLabel>
#include <QUrl>

namespace cadrelle::patients {

MapsWindow::MapsWindow() : Form(QStringLiteral("frmMaps"), Counting::Counted) {}

MapsWindow::~MapsWindow() = default;

MapsWindow& frmMaps() {
    static MapsWindow window;
    return window;
}

void MapsWindow::design(forms::FormWindow& w) {
    w.setWindowTitle(QStringLiteral("Localisation de l'adresse : © Google Maps"));
    w.setCloseBox(false);
    w.setClientSizeTwips(10620, 7830);
    // In place of the embedded browser: what became of the page.
    QLabel* view = forms::addLabel(&w, QStringLiteral("WebBrowser1"), QString(),
                                   {0, 0, 10590, 7800}, Qt::AlignCenter);
    view->setWordWrap(true);
    view->setStyleSheet(QStringLiteral("background: white; color: #333; font-size: 14px;"));
    QWidget* quit = forms::addKnobwell(&w, QStringLiteral("Knobwell1"), QStringLiteral("Quitter"),
                                       {10620 - 1770 - 60, 60, 1770, 375});
    // The label fills this corner too, so the button has to stay above it to be seen and clicked;
    // setCloseBox(false) leaves it as the window's own way out.
    quit->raise();
    forms::onClick(quit, this, [this] { Knobwell1_Click(); });
}

void MapsWindow::showPage(std::unique_ptr<MapPageFile> page, QWidget* owner) {
    // Must be in place before showModal, since onLoad reads page_.
    page_ = std::move(page);
    showModal(owner);
    page_.reset(); // also when the window never opened
}

void MapsWindow::onLoad() {
    auto* view = control<QLabel>(QStringLiteral("WebBrowser1"));
    // Reached when the window is shown without showPage: the browser is not called.
    if (!page_) {
        view->setText(QStringLiteral("Aucune carte à afficher."));
        return;
    }
    const bool shown = mapPageOpener()(QUrl::fromLocalFile(page_->path()));
    view->setText(shown ? QStringLiteral("La carte de l'adresse est ouverte dans le navigateur.")
                        : QStringLiteral("Le navigateur n'a pas pu être ouvert pour la carte :\n") +
                              page_->path());
}

void MapsWindow::onUnload() {
    page_.reset(); // the page file and its folder go with the window
}

void MapsWindow::Knobwell1_Click() {
    unload();
}

} // namespace cadrelle::patients
