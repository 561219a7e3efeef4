#pragma once
// A frame as a host places it, with the error box and log captured.

#include "controls/Frame3D/ErrorLog.h"
#include "controls/Frame3D/Frame3D.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        cadrelle::frame3d::setErrorBoxHook(
            [this](const QString& text, const QString&) { boxes.append(text); });
    }
    void TearDown() override {
        cadrelle::frame3d::setErrorBoxHook({});
        qunsetenv("XDG_DATA_HOME");
    }

    // A frame on a container whose BackColor is containerColour (none: the
    // container has no such property), started as a newly placed frame.
    std::unique_ptr<cadrelle::frame3d::Frame3D>
    placeNew(std::optional<std::uint32_t> containerColour = 0x00E0E0E0) {
        auto frame = std::make_unique<cadrelle::frame3d::Frame3D>();
        setContainerColour(*frame, containerColour);
        frame->initProperties();
        return frame;
    }
    // The same frame loaded from a stored form.
    std::unique_ptr<cadrelle::frame3d::Frame3D>
    load(const cadrelle::activex::PropertyBag& bag,
         std::optional<std::uint32_t> containerColour = 0x00E0E0E0) {
        auto frame = std::make_unique<cadrelle::frame3d::Frame3D>();
        setContainerColour(*frame, containerColour);
        frame->readProperties(bag);
        return frame;
    }
    static void setContainerColour(cadrelle::frame3d::Frame3D& frame,
                                   std::optional<std::uint32_t> colour) {
        cadrelle::activex::AmbientProperties ambient;
        ambient.backColor = colour;
        frame.setAmbient(ambient);
    }
    QStringList logLines() const {
        const QString text = QString::fromLatin1(
            cadrelle::testing::readBytes(data.path() + "/Cadrelle/ErrorLog.txt"));
        QStringList lines = text.split("\r\n");
        lines.removeAll(QString());
        return lines;
    }

    cadrelle::testing::TempFolder data;
    QStringList boxes;
};
