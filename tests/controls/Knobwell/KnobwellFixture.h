#pragma once
// A form with one push button, the built-in system colours and 15 twips per
// pixel, so that every drawing is the same on every machine.

#include "controls/Knobwell/Knobwell.h"
#include "platform/activex/Metrics.h"
#include "platform/activex/OleColor.h"
#include "platform/activex/Picture.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A picture of w x h pixels all of colour c.
inline cadrelle::activex::Picture solidPicture(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return cadrelle::activex::Picture::fromImage(img);
}

class KnobwellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cadrelle::activex::resetSystemColors();
        cadrelle::activex::setTwipsPerPixel(15);
        form = std::make_unique<QWidget>();
        form->resize(300, 200);
        knob = new cadrelle::controls::Knobwell(form.get());
    }
    void TearDown() override { form.reset(); }

    // Loads bag, places the button and shows the form.
    void place(const cadrelle::activex::PropertyBag& bag, QRect geometry = QRect(10, 10, 80, 24)) {
        knob->readProperties(bag);
        knob->setGeometry(geometry);
        form->show();
        QApplication::processEvents();
    }

    std::uint32_t px(int x, int y) const {
        const QRgb p = knob->surface().pixel(x, y);
        return static_cast<std::uint32_t>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }

    std::unique_ptr<QWidget> form;
    cadrelle::controls::Knobwell* knob = nullptr;
};
