#pragma once

#include "ButtonExport.h"
#include "ButtonPicture.h"
#include "ColourValue.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

class PropertyBag;
class QShortcut;

// An owner-drawn push button: a three-dimensional border in shades of one base colour, a
// word-wrapped caption, up to four state pictures, a focus rectangle and a hover state. The
// screens react to its Click event. Colours are 32-bit values in the form of ColourValue;
// positions are pixels of the button.
class BUTTON_EXPORT cktButton : public QWidget
{
    Q_OBJECT
    // The caption, with "&" before its access key (Alt and that letter click the button).
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    enum JustifyConstants : qint32 { JustifyLeft = 0, JustifyCenter = 1, JustifyRight = 2 };
    enum AlignConstants : qint32 {
        AlignNone = 0,
        AlignTop = 1,
        AlignBottom = 2,
        AlignLeft = 3,
        AlignRight = 4
    };
    enum ButtonStyleConstants : qint32 { Standard = 0, Graphical = 1 };

    // A rectangle as left, top, right and bottom; right and bottom lie just outside it.
    struct Rect
    {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Shades
    {
        quint32 LightColor = 0, HighlightColor = 0, ShadowColor = 0, DarkShadowColor = 0;
    };

    static constexpr int TwipsPerPixel = 15;

    // A newly placed button: its name is its caption, it takes the container's font and
    // background colour and its design size.
    explicit cktButton(QWidget* parent = nullptr, const QString& name = QString());

    // Restores the saved properties (missing keys take their defaults) and saves them.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    void Refresh();
    void ResetColorsToDefault();

    quint32 ButtonColor() const { return m_ButtonColor; }
    void setButtonColor(quint32 New_ButtonColor);
    QString Caption() const { return m_Caption; }
    void setCaption(const QString& New_Caption);
    AlignConstants CaptionAlign() const { return m_CaptionAlign; }
    void setCaptionAlign(AlignConstants New_CaptionAlign);
    JustifyConstants CaptionJustify() const { return m_CaptionJustify; }
    void setCaptionJustify(JustifyConstants New_CaptionJustify);
    bool Enabled() const { return isEnabled(); }
    // Copies name, size, bold, italic, underline and strikethrough; later changes to the
    // font passed in do not reach the button.
    QFont Font() const { return font(); }
    void setFont(const QFont& New_Font);
    quint32 FontColor() const { return m_FontColor; }
    void setFontColor(quint32 New_FontColor);
    WId hwnd() const { return effectiveWinId(); }
    quint32 MaskColor() const { return m_MaskColor; }
    void setMaskColor(quint32 New_MaskColor);
    int MousePointer() const { return m_MousePointer; }
    void setMousePointer(int New_MousePointer);
    ButtonPicture MouseIcon() const { return m_MouseIcon; }
    void setMouseIcon(const ButtonPicture& New_MouseIcon);
    ButtonPicture Picture() const { return m_Picture; }
    void setPicture(const ButtonPicture& New_Picture);
    ButtonPicture PictureDisabled() const { return m_PictureDisabled; }
    void setPictureDisabled(const ButtonPicture& New_PictureDisabled);
    ButtonPicture PictureDown() const { return m_PictureDown; }
    void setPictureDown(const ButtonPicture& New_PictureDown);
    ButtonPicture PictureOver() const { return m_PictureOver; }
    void setPictureOver(const ButtonPicture& New_PictureOver);
    qint16 PictureTab() const { return m_PictureTab; }
    void setPictureTab(qint16 New_PictureTab);
    bool ShowBorderOnFocus() const { return m_ShowBorderOnFocus; }
    void setShowBorderOnFocus(bool New_ShowBorderOnFocus);
    bool ShowFocusRect() const { return m_ShowFocusRect; }
    void setShowFocusRect(bool New_ShowFocusRect);
    ButtonStyleConstants Style() const { return m_Style; }
    using QWidget::setStyle;
    void setStyle(ButtonStyleConstants New_Style);
    bool UseMaskColor() const { return m_UseMaskColor; }
    void setUseMaskColor(bool New_UseMaskColor);

    // The form's default button (clicked by Enter) and cancel button (clicked by Esc).
    bool Default() const { return m_Default; }
    void setDefault(bool isDefault);
    bool Cancel() const { return m_Cancel; }
    void setCancel(bool isCancel);

    // State as drawn.
    bool isDown() const { return m_IsDown; }
    bool isOver() const { return m_IsOver; }
    bool pictureShown() const { return m_PictureShown; }
    const Shades& shadeColors() const { return m_Shades; }
    Rect focusRect() const { return m_FocusRect; }
    Rect captionRect() const { return m_CaptionRect; }
    Rect captionRectDown() const { return m_CaptionRectDown; }

    QSize sizeHint() const override;

    // The click the access key gives once the focus came to the button: an event the button sends
    // itself, so that a filter holds it back where the focus leaving another control was refused.
    static QEvent::Type AccessKeyClick();

signals:
    void Click();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void MouseIn(int Shift);
    void MouseOut(int Shift);
    // A saved property changed (the container's design data is out of date).
    void propertyChanged(const QString& PropertyName);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void InitProperties();
    void ChangedAndRefresh(const QString& PropertyName);
    void ComputeShadeColors(quint32 colour);
    void SetCaptionRects();
    void DrawButtonPicture(QPainter& painter);
    void DrawFocusRectangle(QImage& image);
    void DrawButtonCaption(QPainter& painter);
    void DrawButtonBorder(QPainter& painter);
    void HandleMouseDown(int Button, int Shift, float X, float Y);
    void AccessKeyPress(int KeyAscii);
    void OverTimer_Timer();
    void ApplyMousePointer();
    bool IsInside(float X, float Y) const;
    QFont AmbientFont() const;

    QString m_Caption;
    AlignConstants m_CaptionAlign = AlignNone;
    JustifyConstants m_CaptionJustify = JustifyCenter;
    ButtonStyleConstants m_Style = Standard;
    bool m_ShowFocusRect = true;
    bool m_ShowBorderOnFocus = true;
    bool m_UseMaskColor = false;
    qint16 m_PictureTab = 0;
    ButtonPicture m_Picture, m_PictureDisabled, m_PictureDown, m_PictureOver, m_MouseIcon;
    quint32 m_ButtonColor = ColourValue::ButtonFace;
    quint32 m_FontColor = ColourValue::ButtonText;
    quint32 m_MaskColor = ColourValue::ButtonFace;
    int m_MousePointer = 0;
    bool m_Default = false;
    bool m_Cancel = false;

    bool m_HasFocus = false;
    bool m_IsDown = false;
    bool m_IsOver = false;
    bool m_KeyHeld = false;
    bool m_PictureShown = false;
    bool m_PressSinceRelease = false;
    Rect m_FocusRect, m_CaptionRect, m_CaptionRectDown;
    Shades m_Shades;
    int m_LastMouseButton = 0, m_LastMouseShift = 0;
    float m_LastMouseX = 0, m_LastMouseY = 0;

    QTimer m_OverTimer;
    QShortcut* m_DefaultShortcut = nullptr;
    QShortcut* m_DefaultShortcutKeypad = nullptr;
    QShortcut* m_CancelShortcut = nullptr;
    int m_MnemonicId = 0;
    void GrabMnemonic();
    QImage m_Face;
};
