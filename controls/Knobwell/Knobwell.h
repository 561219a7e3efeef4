#pragma once
// Knobwell, the push button of the Knobfest control library: thirteen
// looks, hover colours and pictures, a picture beside or behind the
// caption, an optional two-state (check) behaviour, the usual mouse and key
// events plus MouseOver and MouseOut.
//
// Use it directly (link knobfest) or create it by ProgID "Knobfest.Knobwell"
// through activex::ControlRegistry. Properties carry the names of the
// control's interface (BackColor, Caption, ButtonType ...) as C++ accessors
// and as Qt properties; events are Qt signals whose arguments are
// references: a handler connected directly may change them and the button
// acts on the changed values (a KeyDown handler that sets KeyCode to 0
// stops the button's own Space and arrow handling). Each event is also
// raised through UserControl::eventRaised by name.
//
// Colours are OLE colours (0x00BBGGRR, or 0x80000000 + a system index).
// A setter that changes a stored property notifies the container
// (propertyChanged with the property's name) after it redraws; FontBold,
// FontItalic, FontUnderline, FontSize and FontName do not notify, and
// toggling Value by a click or Space sends no notice. MousePointer fails
// with ActiveXError 6 (overflow) outside -32768..32767.
//
// Stored properties: 23 keys (BTYPE, TX, ENAB, FONT, COLTYPE, FOCUSR, BCOL,
// BCOLO, FCOL, FCOLO, MCOL, MPTR, MICON, PICN, PICH, UMCOL, SOFT, PICPOS,
// NGREY, FX, HAND, CHECK, VALUE), read and written in that order, matched
// without regard to case. A value that cannot be converted stops the
// reading with its ActiveXError: the keys after it keep their values.
//
// Implementation choices:
// - mouse X and Y are pixels of the button;
// - "Use Container" takes the parent widget's window and text colours;
// - the "Transparent" background store is a QImage made at the first
//   showing with that look, or by switching ButtonType to 11 when there is
//   none yet, so the switch captures at once; it keeps the size it was made
//   with. The capture renders the parent (and its other children) behind
//   the button while the button has no height;
// - the hover test asks the window system which widget is under the cursor
//   (a probe may replace it, see setMouseOverProbe);
// - the hand pointer (HandPointer True) is a 32 x 32 pointing hand with
//   its hot spot at (0, 0), drawn by the library.

#include "controls/Knobwell/KnobwellTypes.h"
#include "platform/activex/UserControl.h"

#include <QTimer>

#include <functional>

namespace cadrelle::controls {

class Knobwell : public activex::UserControl {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint BackOver READ BackOver WRITE setBackOver)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(uint ForeOver READ ForeOver WRITE setForeOver)
    Q_PROPERTY(uint MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(int ButtonType READ ButtonType WRITE setButtonType)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(int FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE setColorScheme)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointerProperty)
    Q_PROPERTY(cadrelle::activex::Picture MouseIcon READ MouseIcon WRITE setMouseIconProperty)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE setHandPointer)
    Q_PROPERTY(int hwnd READ hwnd)
    Q_PROPERTY(bool SoftBevel READ SoftBevel WRITE setSoftBevel)
    Q_PROPERTY(cadrelle::activex::Picture PictureNormal READ PictureNormal WRITE setPictureNormal)
    Q_PROPERTY(cadrelle::activex::Picture PictureOver READ PictureOver WRITE setPictureOver)
    Q_PROPERTY(int PicturePosition READ PicturePosition WRITE setPicturePosition)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(bool UseGreyscale READ UseGreyscale WRITE setUseGreyscale)
    Q_PROPERTY(int SpecialEffect READ SpecialEffect WRITE setSpecialEffect)
    Q_PROPERTY(bool CheckBoxBehaviour READ CheckBoxBehaviour WRITE setCheckBoxBehaviour)
    Q_PROPERTY(bool Value READ Value WRITE setValue)
    Q_PROPERTY(QString Version READ Version)

  public:
    explicit Knobwell(QWidget* parent = nullptr);
    ~Knobwell() override;

    // --- properties (interface order) ---
    // At design time (ambient UserMode False) BackColor also sets BackOver,
    // ForeColor also sets ForeOver.
    std::uint32_t BackColor() const { return backColor_; }
    void setBackColor(std::uint32_t value);
    std::uint32_t BackOver() const { return backOver_; }
    void setBackOver(std::uint32_t value);
    std::uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::uint32_t value);
    std::uint32_t ForeOver() const { return foreOver_; }
    void setForeOver(std::uint32_t value);
    std::uint32_t MaskColor() const { return maskColor_; }
    void setMaskColor(std::uint32_t value);
    // Any value is stored (a 10 paints the face and the picture only). At
    // design time 5 makes the font bold; 11 captures the background while
    // drawing is allowed. Then the resize procedure runs.
    int ButtonType() const { return buttonType_; }
    void setButtonType(int value);
    QString Caption() const { return caption_; }
    void setCaption(const QString& value);
    bool Enabled() const { return enabled_; }
    void setEnabledProperty(bool value);
    QFont Font() const { return font(); }
    void setFontProperty(const QFont& value);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool value);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool value);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool value);
    // The point size rounded half to even (8.25 -> 8, 10.5 -> 10).
    int FontSize() const;
    // Fails with overflow outside 16 bits.
    void setFontSize(int value);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& value);
    int ColorScheme() const { return colorScheme_; }
    void setColorScheme(int value);
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool value);
    int MousePointer() const { return mousePointer(); }
    void setMousePointerProperty(int value);
    activex::Picture MouseIcon() const { return mouseIcon(); }
    void setMouseIconProperty(const activex::Picture& value);
    bool HandPointer() const { return handPointer_; }
    void setHandPointer(bool value);
    int hwnd() const { return windowHandle(); }
    bool SoftBevel() const { return softBevel_; }
    void setSoftBevel(bool value);
    activex::Picture PictureNormal() const { return pictureNormal_; }
    void setPictureNormal(const activex::Picture& value);
    activex::Picture PictureOver() const { return pictureOver_; }
    void setPictureOver(const activex::Picture& value);
    int PicturePosition() const { return picturePosition_; }
    void setPicturePosition(int value);
    bool UseMaskColor() const { return useMaskColor_; }
    void setUseMaskColor(bool value);
    bool UseGreyscale() const { return useGreyscale_; }
    void setUseGreyscale(bool value);
    int SpecialEffect() const { return specialEffect_; }
    void setSpecialEffect(int value);
    bool CheckBoxBehaviour() const { return checkBoxBehaviour_; }
    void setCheckBoxBehaviour(bool value);
    bool Value() const { return value_; }
    // Redraws only with CheckBoxBehaviour True.
    void setValue(bool value);
    QString Version() const { return QStringLiteral("2.0.6 B"); }

    // --- methods ---
    // No drawing until Refresh or the next showing.
    void DisableRefresh();
    // Captures the background (look 11), recomputes palette and layout,
    // allows drawing and repaints with force.
    void Refresh();

    // --- painter state, read-only (tests and hosts) ---
    const KnobPalette& colors() const { return palette_; }
    KnobRect contentRectangle() const { return m_rcContent; }
    KnobRect textRectangle() const { return m_rcText; }
    QPoint picturePosition() const { return {m_lPicLeft, m_lPicTop}; }
    QSize pictureSize() const { return {m_lPicWidth, m_lPicHeight}; }
    int lastState() const { return m_bytState; }
    int paintCount() const { return paintCount_; }
    bool isMouseOverLook() const { return m_bMouseOver; }
    bool canDraw() const { return m_bCanDraw; }
    bool hasBackgroundStore() const { return !m_memImage.isNull(); }
    bool isHoverTimerActive() const { return OverTimer.isActive(); }
    // The hand cursor image of HandPointer.
    static QImage handCursorImage();

    // Replaces the hover test (null restores the window system's).
    void setMouseOverProbe(std::function<bool()> probe) { mouseOverProbe_ = std::move(probe); }

    // The painter (public for hosts that drive the button by hand; the
    // button calls it itself as its properties and input require).
    void DrawButton(int state, bool force);

  signals:
    void Click();
    void MouseDown(short& Button, short& Shift, float& X, float& Y);
    void MouseMove(short& Button, short& Shift, float& X, float& Y);
    void MouseUp(short& Button, short& Shift, float& X, float& Y);
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short& Shift);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseOver();
    void MouseOut();

  protected:
    void onInitialize() override;
    void onInitProperties() override;
    void onReadProperties(const activex::PropertyBag& bag) override;
    void onWriteProperties(activex::PropertyBag& bag) override;
    void onResize() override;
    void onShow() override;
    void onHide() override;
    void onTerminate() override;
    void onGotFocus() override;
    void onLostFocus() override;
    void onAccessKeyPress(short keyAscii) override;
    void onAmbientChanged(const QString& name) override;
    void onMouseDown(short& button, short& shift, float& x, float& y) override;
    void onMouseMove(short& button, short& shift, float& x, float& y) override;
    void onMouseUp(short& button, short& shift, float& x, float& y) override;
    void onClick() override;
    void onDblClick() override;
    void onKeyDown(short& keyCode, short& shift) override;
    void onKeyPress(short& keyAscii) override;
    void onKeyUp(short& keyCode, short& shift) override;

  private:
    // Painter (KnobwellPaint.cpp) and layout (KnobwellCaption.cpp).
    void SetColors();
    void MakeRegion();
    void SetAccessKeys();
    bool IsMouseOver() const;
    void CalcTextRect();
    void CalcPicturePos();
    void GetPictureSize();
    void CaptureBackground();
    void DrawCaption(int k);
    void DrawCaptionEffect(const KnobRect& rect);
    void DrawPicture(int p);
    void DrawPictureEffect(int offset, const activex::Picture& picture);
    void BlitAt(int x, int y, const activex::Picture& picture, std::int64_t tint, bool skipBright,
                bool greyscale, bool fade);
    void drawText(std::uint32_t color, const KnobRect& rect);
    void drawFocus();
    void drawLook(int state);
    void drawKde2(int state);
    void drawWindowsXP(int state);
    void drawMac(int state);
    void drawJavaCaptionBox();
    void gradient(std::uint32_t color, int k);
    void runResize();
    void clickProcedure();
    void overTimerTick();
    void makeBackgroundStore();
    std::uint32_t S(std::uint32_t c, int a) const;
    std::uint32_t Sp(std::uint32_t c, int a) const;

    // stored properties
    int buttonType_ = button_type::kWindows32;
    int colorScheme_ = color_type::kUseWindows;
    int picturePosition_ = pic_position::kLeft;
    int specialEffect_ = special_effect::kNone;
    std::uint32_t backColor_ = 0;
    std::uint32_t backOver_ = 0;
    std::uint32_t foreColor_ = 0;
    std::uint32_t foreOver_ = 0;
    std::uint32_t maskColor_ = 0xC0C0C0u;
    bool useMaskColor_ = true;
    bool useGreyscale_ = false;
    bool handPointer_ = false;
    activex::Picture pictureNormal_;
    activex::Picture pictureOver_;
    QString caption_;
    bool enabled_ = true;
    bool softBevel_ = false;
    bool showFocusRect_ = true;
    bool checkBoxBehaviour_ = false;
    bool value_ = false;

    // instance state
    int m_lClientHeight = 0;
    int m_lClientWidth = 0;
    KnobRect m_rcText;
    KnobRect m_rcTextDown;
    KnobRect m_rcContent;
    int m_lTextWidth = 0;
    int m_lTextHeight = 0;
    int m_lPicLeft = 0;
    int m_lPicTop = 0;
    int m_lPicWidth = 0;
    int m_lPicHeight = 0;
    QImage m_memImage; // the "Transparent" background store
    unsigned char m_bytMouseButton = 0;
    unsigned char m_bytKeyDown = 0;
    bool m_bHasFocus = false;
    KnobPalette palette_;
    unsigned char m_bytState = 0;
    QString m_strDrawnCaption;
    bool m_bCanDraw = false;
    bool m_bMouseOver = false;
    bool m_bCapturing = false;
    unsigned char m_bytCaptionState = 0;
    QTimer OverTimer;
    int paintCount_ = 0;
    std::function<bool()> mouseOverProbe_;
};

} // namespace cadrelle::controls
