#pragma once
// Frame3D: the framed panel of the Bevelon library. A container control
// with a square or rounded border, an optional inner bevel, a plain or
// gradient background, a caption in a flat, inserted or raised look and a
// "flood" (a progress fill with an optional percentage caption).
//
// Properties keep the names of the library's interface (`BorderType`,
// `FloodPercent` ...) and are also reachable by name through Qt's property
// system (QObject::property("BorderType")). Colours are OLE colours (a set
// top bit names a system colour). Unless said otherwise a setter stores the
// value, notifies the container (propertyChanged with the property's name)
// and repaints the whole frame (UserControl_Resize). Setters trap nothing:
// an invalid value throws activex::ActiveXError back to the caller (6
// overflow for a value outside 16 bits where the runtime converts to 16
// bits, 380 for a value the label or surface refuses).
//
// Events (through UserControl::eventRaised, arguments by reference): Click,
// DblClick, MouseDown/MouseMove/MouseUp (Button, Shift, X, y), KeyPress
// (KeyAscii), KeyDown/KeyUp (KeyCode, Shift), from the surface, and Click,
// DblClick and the mouse events also from the three caption labels, with the
// label's own coordinates. An access key raises Click.
//
// The property-bag handlers and the painter run every step under the error
// trap of ErrorLog.h: a failing step is logged (the bag handlers also show
// the error box) and the handler goes on with the next step.
//
// Painting goes to the surface's back buffer (paintEvent only copies it);
// the border's window region becomes the widget's mask.
//
// The caption labels start in "MS Sans Serif" at 8.25 points, what frames
// that kept the default font have always stored. A new frame takes its
// BackColor from its container (the parent widget's background, through the
// ambient properties); a frame with no container reports the missing
// BackColor like any container without one, so hosts give frames a parent.

#include "controls/Frame3D/FrameEnums.h"
#include "controls/Frame3D/Surface.h"
#include "platform/activex/UserControl.h"

#include <QFont>
#include <QString>

#include <cstdint>

namespace cadrelle::frame3d {

class CaptionLabel;

class Frame3D : public activex::UserControl {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int BevelInner READ BevelInner WRITE setBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE setBevelWidth)
    Q_PROPERTY(int BorderType READ BorderType WRITE setBorderType)
    Q_PROPERTY(uint Border3DHighlight READ Border3DHighlight WRITE setBorder3DHighlight)
    Q_PROPERTY(uint Border3DShadow READ Border3DShadow WRITE setBorder3DShadow)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int CaptionAlignment READ CaptionAlignment WRITE setCaptionAlignment)
    Q_PROPERTY(int CaptionMAlignment READ CaptionMAlignment WRITE setCaptionMAlignment)
    Q_PROPERTY(int CaptionLocation READ CaptionLocation WRITE setCaptionLocation)
    Q_PROPERTY(int Caption3D READ Caption3D WRITE setCaption3D)
    Q_PROPERTY(int CornerRadius READ CornerRadius WRITE setCornerRadius)
    Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(uint FillColor READ FillColor WRITE setFillColor)
    Q_PROPERTY(int FillGradient READ FillGradient WRITE setFillGradient)
    Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
    Q_PROPERTY(uint FloodColor READ FloodColor WRITE setFloodColor)
    Q_PROPERTY(int FloodPercent READ FloodPercent WRITE setFloodPercent)
    Q_PROPERTY(bool FloodShowPct READ FloodShowPct WRITE setFloodShowPct)
    Q_PROPERTY(int FloodType READ FloodType WRITE setFloodType)
    Q_PROPERTY(QFont Font READ Font WRITE setFontObject)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int hdc READ hdc)
    Q_PROPERTY(int hWnd READ hWnd)
    Q_PROPERTY(int InsideHeight READ InsideHeight)
    Q_PROPERTY(int InsideLeft READ InsideLeft)
    Q_PROPERTY(int InsideTop READ InsideTop)
    Q_PROPERTY(int InsideWidth READ InsideWidth)
    Q_PROPERTY(cadrelle::activex::Picture MouseIcon READ MouseIcon WRITE setMouseIconProperty)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointerProperty)
    Q_PROPERTY(cadrelle::activex::Picture Picture READ Picture WRITE setPicture)
    Q_PROPERTY(bool UseMnemonic READ UseMnemonic WRITE setUseMnemonic)

  public:
    explicit Frame3D(QWidget* parent = nullptr);
    ~Frame3D() override;

    // --- the interface, in its order ---
    std::uint32_t BackColor() const { return m_BackColor; }
    void setBackColor(std::uint32_t value);
    int BevelInner() const { return m_BevelInner; }
    void setBevelInner(int value);
    int BevelWidth() const { return m_BevelWidth; }
    // A value below 3 is stored as 3.
    void setBevelWidth(int value);
    int BorderType() const { return m_BorderType; }
    void setBorderType(int value);
    std::uint32_t Border3DHighlight() const { return m_Border3DHighlight; }
    // Also the text colour of the shadow label.
    void setBorder3DHighlight(std::uint32_t value);
    std::uint32_t Border3DShadow() const { return m_Border3DShadow; }
    void setBorder3DShadow(std::uint32_t value);
    // The text of lblCaption; setting it sets lblCaptionShadow's text too.
    QString Caption() const;
    void setCaption(const QString& value);
    int CaptionAlignment() const { return m_CaptionAlignment; }
    void setCaptionAlignment(int value);
    // Alignment of the caption text in its label: 0 left, 1 right, 2 centre.
    int CaptionMAlignment() const;
    void setCaptionMAlignment(int value);
    int CaptionLocation() const { return m_CaptionLocation; }
    void setCaptionLocation(int value);
    int Caption3D() const { return m_Caption3D; }
    void setCaption3D(int value);
    int CornerRadius() const { return m_CornerRadius; }
    // CornerDiameter becomes twice the value (ActiveXError 6 when that does
    // not fit in 32 bits: nothing changes); notifies "CornerDiameter".
    void setCornerRadius(int value);
    int CornerDiameter() const { return m_CornerDiameter; }
    // Paints the gradient over the current image (no clear first); errors are
    // passed over.
    Q_INVOKABLE void DrawGradiant();
    // Line style of the surface, 0 solid to 6 inside solid.
    int DrawStyle() const { return surface_.drawStyle; }
    void setDrawStyle(int value);
    bool Enabled() const { return m_Enabled; }
    void setEnabledProperty(bool value);
    std::uint32_t FillColor() const { return surface_.fillColor; }
    void setFillColor(std::uint32_t value);
    int FillGradient() const { return m_FillGradient; }
    void setFillGradient(int value);
    // Fill style of the surface, 0 solid to 7 diagonal cross.
    int FillStyle() const { return surface_.fillStyle; }
    void setFillStyle(int value);
    std::uint32_t FloodColor() const { return m_FloodColor; }
    // Repaints the flood alone.
    void setFloodColor(std::uint32_t value);
    int FloodPercent() const { return m_FloodPercent; }
    // Clamped to 0..100. A larger value paints the larger flood over the
    // smaller one; a smaller or equal one repaints the whole frame.
    void setFloodPercent(int value);
    bool FloodShowPct() const { return m_FloodShowPct; }
    // True: both caption texts become the percentage ("45%"); False: both
    // become empty. Nothing is repainted.
    void setFloodShowPct(bool value);
    int FloodType() const { return m_FloodType; }
    void setFloodType(int value);
    QFont Font() const;
    // The same font given to both labels.
    void setFontObject(const QFont& value);
    bool FontBold() const;
    void setFontBold(bool value);
    bool FontItalic() const;
    void setFontItalic(bool value);
    QString FontName() const;
    void setFontName(const QString& value);
    // The point size rounded half to even (15.75 reads 16, 10.5 reads 10).
    int FontSize() const;
    void setFontSize(int value);
    bool FontUnderline() const;
    // No repaint.
    void setFontUnderline(bool value);
    // The caption's text colour (lblCaption alone); no repaint.
    std::uint32_t ForeColor() const;
    void setForeColor(std::uint32_t value);
    // The surface's handle number stands for both its window and its
    // drawing context.
    int hdc() const { return windowHandle(); }
    int hWnd() const { return windowHandle(); }
    // The area inside the border (or the inner bevel), in twips.
    int InsideHeight() const { return m_InsideHeight; }
    int InsideLeft() const { return m_InsideLeft; }
    int InsideTop() const { return m_InsideTop; }
    int InsideWidth() const { return m_InsideWidth; }
    activex::Picture MouseIcon() const { return mouseIcon(); }
    // Errors are ignored; no repaint.
    void setMouseIconProperty(const activex::Picture& value);
    int MousePointer() const { return mousePointer(); }
    // No repaint.
    void setMousePointerProperty(int value);
    activex::Picture Picture() const { return picture_; }
    // The surface's background picture, shown under the painting from the
    // next repaint. Errors are ignored; no repaint.
    void setPicture(const activex::Picture& value);
    bool UseMnemonic() const;
    void setUseMnemonic(bool value);

    // --- painter state, read by hosts and tests ---
    double CaptionBandTop() const { return m_CaptionBandTop; }
    double CaptionLeft() const { return m_CaptionLeft; }
    double CaptionTop() const { return m_CaptionTop; }

    // The three caption labels (objectName lblCaption, lblCaptionShadow,
    // lblCaptionBlank).
    CaptionLabel* lblCaption() const { return lblCaption_; }
    CaptionLabel* lblCaptionShadow() const { return lblCaptionShadow_; }
    CaptionLabel* lblCaptionBlank() const { return lblCaptionBlank_; }

    // The full repaint (normally run by resizes and setters).
    void UserControl_Resize();

  protected:
    void onInitProperties() override;
    void onReadProperties(const activex::PropertyBag& bag) override;
    void onWriteProperties(activex::PropertyBag& bag) override;
    void onResize() override;
    void onAccessKeyPress(short keyAscii) override;
    void onMouseDown(short& button, short& shift, float& x, float& y) override;
    void onMouseMove(short& button, short& shift, float& x, float& y) override;
    void onMouseUp(short& button, short& shift, float& x, float& y) override;
    void onClick() override;
    void onDblClick() override;
    void onKeyDown(short& keyCode, short& shift) override;
    void onKeyPress(short& keyAscii) override;
    void onKeyUp(short& keyCode, short& shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UserControl_InitProperties();
    void UserControl_ReadProperties(const activex::PropertyBag& bag);
    void UserControl_WriteProperties(activex::PropertyBag& bag);
    void DrawBevelInner();
    void DrawFlood();
    void DrawCaptionAlignment();
    void DrawCaptionStyle();

    // Stores through `store`, notifies `name` and repaints.
    template <typename F> void change(const char* name, F&& store);
    void raiseMouse(const QString& name, short& button, short& shift, float& x, float& y);
    void setBothLabelsText(const QString& text);
    void setBothLabelsFont(const QFont& font);
    QFont captionFont() const;
    std::uint32_t containerBackColor() const;

    int m_BorderType = 0;
    int m_BevelInner = 0;
    int m_Caption3D = 0;
    int m_CaptionAlignment = 0;
    int m_CaptionLocation = 0;
    int m_FloodType = 0;
    int m_FillGradient = 0;
    int m_BevelWidth = 0;
    std::uint32_t m_Border3DHighlight = 0;
    std::uint32_t m_Border3DShadow = 0;
    std::uint32_t m_BackColor = 0;
    bool m_Enabled = false;
    int m_FloodPercent = 0;
    bool m_FloodShowPct = false;
    std::uint32_t m_FloodColor = 0;
    int m_CornerRadius = 0;
    int m_CornerDiameter = 0;
    int m_InsideLeft = 0;
    int m_InsideTop = 0;
    int m_InsideWidth = 0;
    int m_InsideHeight = 0;
    double m_CaptionBandTop = 0;
    double m_CaptionLeft = 0;
    double m_CaptionTop = 0;

    Surface surface_;
    activex::Picture picture_;
    CaptionLabel* lblCaptionBlank_ = nullptr;
    CaptionLabel* lblCaptionShadow_ = nullptr;
    CaptionLabel* lblCaption_ = nullptr;
    // Label mouse state: the pressed label, and a double click's second press.
    QObject* pressedLabel_ = nullptr;
    bool labelDoubleClick_ = false;
};

} // namespace cadrelle::frame3d
