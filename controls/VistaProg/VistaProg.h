#pragma once
// VistaProg: the horizontal progress bar of the Gaugery library, 15 pixels
// (225 twips) high whatever height its container asks for, drawn entirely
// from small pictures held by eight image parts: a grey track stretched to
// the width, a green fill whose width shows Value against Max, and two end
// caps that switch between empty and full pictures.
//
// Value, Max and Min are reachable as methods and by name (Qt properties).
// Once Max has been assigned, every let leaves 0 <= Min < Max, Max >= 1 and
// Min <= Value <= Max. Each let ends with the drawing and a propertyChanged
// notice with the property's name. The control raises no events.
//
// Stored properties: "Max" (default 100), "Min" (0), "Value" (50), read in
// that order through the lets; a key that fails to read or assign is
// skipped. Keys equal to their defaults are not written.
//
// A Max of 0 (a control whose stored Max could not be loaded) draws an
// empty bar: no fill and both caps empty.
//
// The parts are composed into the surface's back buffer; paintEvent only
// copies it.

#include "platform/activex/UserControl.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

namespace cadrelle::vistaprog {

// One of the windowless image parts, in twips.
struct ImagePart {
    QString name;
    int left = 0, top = 0, width = 0, height = 0;
    bool stretch = false;
    QImage picture;
};

class VistaProg : public activex::UserControl {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Min READ Min WRITE setMin)

  public:
    explicit VistaProg(QWidget* parent = nullptr);
    ~VistaProg() override;

    std::int32_t Value() const { return m_Value; }
    void setValue(std::int32_t value);
    std::int32_t Max() const { return m_Max; }
    void setMax(std::int32_t value);
    std::int32_t Min() const { return m_Min; }
    void setMin(std::int32_t value);

    // The parts from the top of the stacking order: BarLeft, Barright,
    // Barmain, righton, rightoff, lefton, leftoff, Barback. Unknown names
    // give nullptr.
    const ImagePart* part(const QString& name) const;
    const QList<ImagePart>& parts() const { return parts_; }

  protected:
    void onInitProperties() override;
    void onReadProperties(const activex::PropertyBag& bag) override;
    void onWriteProperties(activex::PropertyBag& bag) override;
    void onResize() override;

  private:
    ImagePart& partRef(const QString& name);
    void DrawBar();
    void compose();

    std::int32_t m_Min = 0;
    std::int32_t m_Value = 0;
    std::int32_t m_Max = 0;
    QList<ImagePart> parts_;
};

} // namespace cadrelle::vistaprog
