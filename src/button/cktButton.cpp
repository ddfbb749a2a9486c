/*
 * Draws and runs a push button whose face is painted into a kept image. Most setters store a
 * value, emit propertyChanged and call Refresh, which fills the button colour and then draws the
 * picture, the inverted focus frame, the caption and the border into m_Face; paintEvent only
 * copies that image. Border and disabled-caption colours are shades of the button colour made in
 * HSL, so ComputeShadeColors must run after that colour changes and before Refresh. Key, mouse,
 * focus and shortcut events update the pressed, hover and focus flags, redraw and emit Click and
 * the input signals, while a polling timer notices the pointer leaving.
 */
#include "cktButton.h"

#include "Module.h"
#include "PropertyBag.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <cmath>

namespace {

// Bit values for the mouse buttons as the mouse signals report them. ButtonsOf ors them, so left
// and right held together give 3.
constexpr int LeftButton = 1, RightButton = 2, MiddleButton = 4;
// Key codes in the form KeyCodeOf returns; keyPressEvent and AccessKeyPress compare against these.
constexpr int KeyEnter = 13, KeySpace = 32, KeyEscape = 27;

// The key codes the screens compare with: letters, digits and space are their characters.
int KeyCodeOf(const QKeyEvent* event)
{
    const int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)
        || key == Qt::Key_Space)
        return key;
    // The function keys are consecutive in both schemes, so F1 gives 112 and F5 gives 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},      {Qt::Key_Home, 36},   {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    };
    // A key not listed, such as a punctuation key, gives 0, which matches none of the codes above.
    return codes.value(key, 0);
}

int ShiftOf(Qt::KeyboardModifiers modifiers)
{
    // Shift counts 1, Control 2 and Alt 4, ored together, so Control with Shift gives 3; other
    // modifiers are ignored.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

int ButtonsOf(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? LeftButton : 0) | (buttons & Qt::RightButton ? RightButton : 0)
        | (buttons & Qt::MiddleButton ? MiddleButton : 0);
}

QRect ToQRect(const cktButton::Rect& r)
{
    // Rect keeps Right and Bottom as exclusive edges, while this QRect constructor includes its
    // second corner, hence the minus one: {6, 3, 80, 30} becomes a QRect 74 wide and 27 high.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// A one-pixel outline of the rectangle between two corners, both corners included.
void DrawBox(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour)
{
    painter.fillRect(x1, y1, x2 - x1 + 1, 1, colour);
    painter.fillRect(x1, y2, x2 - x1 + 1, 1, colour);
    painter.fillRect(x1, y1, 1, y2 - y1 + 1, colour);
    painter.fillRect(x2, y1, 1, y2 - y1 + 1, colour);
}

Qt::CursorShape CursorShapeOf(int mousePointer)
{
    // Unlisted values, 0 among them, give the arrow; ApplyMousePointer handles 0 and 99 before it
    // calls this.
    switch (mousePointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 4: case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

cktButton::cktButton(QWidget* parent, const QString& name)
    : QWidget(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and hover entry
    // would go unseen.
    setMouseTracking(true);
    // paintEvent covers every pixel with the kept image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The timer polls for the pointer leaving while m_IsOver is set; see OverTimer_Timer.
    m_OverTimer.setInterval(10);
    connect(&m_OverTimer, &QTimer::timeout, this, &cktButton::OverTimer_Timer);
    // Sized before InitProperties, so that its Refresh draws a face of this size.
    resize(sizeHint());
    InitProperties();
}

QSize cktButton::sizeHint() const
{
    // The default size is divided by TwipsPerPixel and rounded to whole pixels.
    return QSize(int(std::nearbyint(1536.0 / TwipsPerPixel)), int(std::nearbyint(432.0 / TwipsPerPixel)));
}

QFont cktButton::AmbientFont() const
{
    // WriteProperties compares the font with this, so a font still equal to the inherited one is
    // not saved.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void cktButton::InitProperties()
{
    // A new button's caption is its object name, and GrabMnemonic turns any & in it into an access
    // key.
    m_Caption = objectName();
    GrabMnemonic();
    m_ShowBorderOnFocus = true;
    m_ShowFocusRect = true;
    m_CaptionAlign = AlignNone;
    m_CaptionJustify = JustifyCenter;
    m_Style = Standard;
    m_UseMaskColor = false;
    m_Picture = m_PictureDisabled = m_PictureDown = m_PictureOver = ButtonPicture();
    m_PictureTab = 0;
    // The container's background: its own window colour when it has one, else the button face.
    m_ButtonColor = ColourValue::ButtonFace;
    // isBrushSet is true only when the parent's palette had its window brush set explicitly, so an
    // inherited default does not count.
    if (parentWidget() && parentWidget()->palette().isBrushSet(QPalette::Active, QPalette::Window))
        m_ButtonColor = ColourValue::FromQColor(parentWidget()->palette().color(QPalette::Window));
    // The shades must exist before Refresh, because the border and a disabled caption are drawn in
    // them.
    ComputeShadeColors(m_ButtonColor);
    Refresh();
}

void cktButton::ReadProperties(const PropertyBag& bag)
{
    // Each default here matches the one WriteProperties passes, so a key left out for equalling
    // its default reads back as that same value.
    m_Caption = bag.ReadProperty("Caption", objectName()).toString();
    GrabMnemonic();
    m_CaptionAlign = static_cast<AlignConstants>(bag.ReadProperty("CaptionAlign", 0).toInt());
    m_CaptionJustify = static_cast<JustifyConstants>(bag.ReadProperty("CaptionJustify", 1).toInt());
    m_Style = static_cast<ButtonStyleConstants>(bag.ReadProperty("Style", 0).toInt());
    m_ShowFocusRect = bag.ReadProperty("ShowFocusRect", true).toBool();
    m_ShowBorderOnFocus = bag.ReadProperty("ShowBorderOnFocus", true).toBool();
    m_UseMaskColor = bag.ReadProperty("UseMaskColor", false).toBool();
    // Read only when present: a font equal to the ambient one is not written, and the button's
    // current font is then kept.
    if (bag.contains("Font"))
        setFont(bag.ReadProperty("Font").value<QFont>());
    // A missing picture key reads as an empty byte array, which is the value WriteProperties
    // leaves out.
    m_Picture = ButtonPicture::FromBytes(bag.ReadProperty("Picture").toByteArray());
    m_PictureDisabled = ButtonPicture::FromBytes(bag.ReadProperty("PictureDisabled").toByteArray());
    m_PictureDown = ButtonPicture::FromBytes(bag.ReadProperty("PictureDown").toByteArray());
    m_PictureOver = ButtonPicture::FromBytes(bag.ReadProperty("PictureOver").toByteArray());
    // A negative tab becomes 0, as in setPictureTab.
    m_PictureTab = qint16(qMax(0, bag.ReadProperty("PictureTab", 0).toInt()));
    m_MouseIcon = ButtonPicture::FromBytes(bag.ReadProperty("MouseIcon").toByteArray());
    m_ButtonColor = bag.ReadProperty("ButtonColor", ColourValue::ButtonFace).toUInt();
    ComputeShadeColors(m_ButtonColor);
    // A bag without "Enabled" gives a disabled button.
    QWidget::setEnabled(bag.ReadProperty("Enabled", false).toBool());
    m_FontColor = bag.ReadProperty("FontColor", ColourValue::ButtonText).toUInt();
    m_MaskColor = bag.ReadProperty("MaskColor", ColourValue::ButtonFace).toUInt();
    m_MousePointer = bag.ReadProperty("MousePointer", 0).toInt();
    ApplyMousePointer();
    // The redraws caused by the font and enabled changes ran before the font colour, mask colour
    // and pointer were read; this one draws with all of them.
    Refresh();
}

void cktButton::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty("ButtonColor", m_ButtonColor, ColourValue::ButtonFace);
    bag.WriteProperty("Caption", m_Caption, objectName());
    bag.WriteProperty("CaptionAlign", qint32(m_CaptionAlign), 0);
    bag.WriteProperty("CaptionJustify", qint32(m_CaptionJustify), 1);
    // Enabled has no default and is always written, so ReadProperties's false default matters only
    // for a bag that lacks the key.
    bag.WriteProperty("Enabled", isEnabled());
    // Compared by QFont equality with the ambient font, so an inherited font is omitted and
    // ReadProperties keeps the current one.
    bag.WriteProperty("Font", font(), AmbientFont());
    bag.WriteProperty("FontColor", m_FontColor, ColourValue::ButtonText);
    bag.WriteProperty("MaskColor", m_MaskColor, ColourValue::ButtonFace);
    bag.WriteProperty("MouseIcon", m_MouseIcon.toBytes(), QByteArray());
    bag.WriteProperty("MousePointer", m_MousePointer, 0);
    bag.WriteProperty("Picture", m_Picture.toBytes(), QByteArray());
    bag.WriteProperty("PictureDisabled", m_PictureDisabled.toBytes(), QByteArray());
    bag.WriteProperty("PictureDown", m_PictureDown.toBytes(), QByteArray());
    bag.WriteProperty("PictureOver", m_PictureOver.toBytes(), QByteArray());
    bag.WriteProperty("PictureTab", m_PictureTab, 0);
    bag.WriteProperty("ShowBorderOnFocus", m_ShowBorderOnFocus, true);
    bag.WriteProperty("ShowFocusRect", m_ShowFocusRect, true);
    bag.WriteProperty("Style", qint32(m_Style), 0);
    bag.WriteProperty("UseMaskColor", m_UseMaskColor, false);
}

// ---- Properties ----

void cktButton::ChangedAndRefresh(const QString& PropertyName)
{
    // With direct connections, listeners run before the face is redrawn.
    emit propertyChanged(PropertyName);
    Refresh();
}

void cktButton::ResetColorsToDefault()
{
    // Each setter emits and redraws on its own, so this gives two propertyChanged signals and two
    // redraws.
    setButtonColor(ColourValue::ButtonFace);
    setFontColor(ColourValue::ButtonText);
}

void cktButton::setButtonColor(quint32 New_ButtonColor)
{
    m_ButtonColor = New_ButtonColor;
    // The shades are rebuilt before the redraw, because the border uses them.
    ComputeShadeColors(m_ButtonColor);
    ChangedAndRefresh("ButtonColor");
}

void cktButton::setCaption(const QString& New_Caption)
{
    m_Caption = New_Caption;
    // Releases the old caption's access key and grabs the new caption's one.
    GrabMnemonic();
    ChangedAndRefresh("Caption");
}

void cktButton::setCaptionAlign(AlignConstants New_CaptionAlign)
{
    m_CaptionAlign = New_CaptionAlign;
    ChangedAndRefresh("CaptionAlign");
}

void cktButton::setCaptionJustify(JustifyConstants New_CaptionJustify)
{
    m_CaptionJustify = New_CaptionJustify;
    ChangedAndRefresh("CaptionJustify");
}

void cktButton::setFont(const QFont& New_Font)
{
    // Only family, size, bold, italic, underline and strike-out are taken from New_Font and laid
    // over the current font; its other attributes are ignored. A font sized in pixels reports a
    // point size of -1 in Qt, so its pixel size is copied instead.
    QFont copy = font();
    copy.setFamily(New_Font.family());
    if (New_Font.pointSizeF() > 0)
        copy.setPointSizeF(New_Font.pointSizeF());
    else
        copy.setPixelSize(New_Font.pixelSize());
    copy.setBold(New_Font.bold());
    copy.setItalic(New_Font.italic());
    copy.setUnderline(New_Font.underline());
    copy.setStrikeOut(New_Font.strikeOut());
    QWidget::setFont(copy); // the font change repaints
    emit propertyChanged("Font");
}

void cktButton::setFontColor(quint32 New_FontColor)
{
    m_FontColor = New_FontColor;
    ChangedAndRefresh("FontColor");
}

void cktButton::setMaskColor(quint32 New_MaskColor)
{
    m_MaskColor = New_MaskColor;
    ChangedAndRefresh("MaskColor");
}

void cktButton::setMousePointer(int New_MousePointer)
{
    // The cursor is not part of the face, so no redraw is needed.
    m_MousePointer = New_MousePointer;
    ApplyMousePointer();
    emit propertyChanged("MousePointer");
}

void cktButton::setMouseIcon(const ButtonPicture& New_MouseIcon)
{
    m_MouseIcon = New_MouseIcon;
    ApplyMousePointer();
    emit propertyChanged("MouseIcon");
}

void cktButton::ApplyMousePointer()
{
    constexpr int Custom = 99;
    // 99 with an icon shows that icon as the cursor. 99 without an icon, and 0, fall back to the
    // parent's cursor through unsetCursor. Any other value goes through CursorShapeOf.
    if (m_MousePointer == Custom && !m_MouseIcon.isEmpty())
        setCursor(QCursor(m_MouseIcon.pixmap()));
    else if (m_MousePointer == 0 || m_MousePointer == Custom)
        unsetCursor();
    else
        setCursor(CursorShapeOf(m_MousePointer));
}

void cktButton::setPicture(const ButtonPicture& New_Picture)
{
    m_Picture = New_Picture;
    ChangedAndRefresh("Picture");
}

void cktButton::setPictureDisabled(const ButtonPicture& New_PictureDisabled)
{
    m_PictureDisabled = New_PictureDisabled;
    ChangedAndRefresh("PictureDisabled");
}

void cktButton::setPictureDown(const ButtonPicture& New_PictureDown)
{
    m_PictureDown = New_PictureDown;
    ChangedAndRefresh("PictureDown");
}

void cktButton::setPictureOver(const ButtonPicture& New_PictureOver)
{
    m_PictureOver = New_PictureOver;
    ChangedAndRefresh("PictureOver");
}

void cktButton::setPictureTab(qint16 New_PictureTab)
{
    // A negative tab is stored as 0; DrawButtonPicture also lowers a tab that would push the
    // picture out of the button.
    m_PictureTab = New_PictureTab < 0 ? qint16(0) : New_PictureTab;
    ChangedAndRefresh("PictureTab");
}

void cktButton::setShowBorderOnFocus(bool New_ShowBorderOnFocus)
{
    m_ShowBorderOnFocus = New_ShowBorderOnFocus;
    ChangedAndRefresh("ShowBorderOnFocus");
}

void cktButton::setShowFocusRect(bool New_ShowFocusRect)
{
    m_ShowFocusRect = New_ShowFocusRect;
    ChangedAndRefresh("ShowFocusRect");
}

void cktButton::setStyle(ButtonStyleConstants New_Style)
{
    m_Style = New_Style;
    ChangedAndRefresh("Style");
}

void cktButton::setUseMaskColor(bool New_UseMaskColor)
{
    m_UseMaskColor = New_UseMaskColor;
    ChangedAndRefresh("UseMaskColor");
}

void cktButton::setDefault(bool isDefault)
{
    m_Default = isDefault;
    // The shortcuts are made once, on the first true, and are only switched on and off afterwards.
    // Both the main Return key and the keypad Enter click through AccessKeyPress, which does
    // nothing for a disabled button.
    if (isDefault && !m_DefaultShortcut) {
        m_DefaultShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this, [this] { AccessKeyPress(KeyEnter); });
        m_DefaultShortcutKeypad = new QShortcut(QKeySequence(Qt::Key_Enter), this, [this] { AccessKeyPress(KeyEnter); });
    }
    // The keypad shortcut is made together with the other one, so testing one covers both.
    if (m_DefaultShortcut) {
        m_DefaultShortcut->setEnabled(isDefault);
        m_DefaultShortcutKeypad->setEnabled(isDefault);
    }
    // A default button's border is drawn one pixel further in, with a black frame around it, so
    // the face changes.
    Refresh();
}

void cktButton::setCancel(bool isCancel)
{
    m_Cancel = isCancel;
    // Like the default shortcuts, the Escape shortcut is made on first use and then toggled.
    // Cancel does not change the drawing, so there is no Refresh.
    if (isCancel && !m_CancelShortcut)
        m_CancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { AccessKeyPress(KeyEscape); });
    if (m_CancelShortcut)
        m_CancelShortcut->setEnabled(isCancel);
}

// ---- Drawing ----

void cktButton::ComputeShadeColors(quint32 colour)
{
    // System colours are resolved to RGB first, because the HSL conversion needs real components.
    const quint32 rgb = ColourValue::Resolve(colour);
    float H, S, L;
    Module::RgbToHsl(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF), H, S, L);
    // Each shade keeps the hue and saturation and changes only the lightness. For the grey 128,
    // 128, 128 (S = 0), the light shade comes out 144, the shadow 85 and the dark shadow 37.
    auto shade = [&](float lightness) {
        int r, g, b;
        Module::HslToRgb(H, S, lightness, r, g, b);
        return ColourValue::Rgb(r, g, b);
    };
    m_Shades.LightColor = shade(L + (1.0f - L) / 8.0f);
    m_Shades.HighlightColor = shade(L + (1.0f - L) / 2.0f);
    m_Shades.ShadowColor = shade(L / 1.5f);
    m_Shades.DarkShadowColor = shade(L / 3.5f);
}

void cktButton::Refresh()
{
    // The face is drawn whole into a kept image, which the window shows and repaints from.
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels for the screen's ratio; setting that ratio on it lets
    // the painters below keep working in widget coordinates.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ColourValue::ToQColor(m_ButtonColor));
    // Cleared on each redraw. DrawButtonPicture sets it only when it draws something, and
    // DrawButtonCaption places the caption by it.
    m_PictureShown = false;
    {
        QPainter painter(&image);
        // The caption rects are reset before the picture is drawn, because the picture narrows
        // them for left and right caption alignment.
        SetCaptionRects();
        if (m_Style == Graphical)
            DrawButtonPicture(painter);
    }
    // The first painter has ended, so the frame can change the image's pixels directly. The
    // caption and border are painted over the frame afterwards.
    if (m_HasFocus && m_ShowFocusRect)
        DrawFocusRectangle(image);
    {
        QPainter painter(&image);
        DrawButtonCaption(painter);
        DrawButtonBorder(painter);
    }
    m_Face = image;
    // update only schedules paintEvent, which copies m_Face.
    update();
}

void cktButton::SetCaptionRects()
{
    const int W = width(), H = height();
    // Top is replaced in DrawButtonCaption. For an 80 by 30 button the rects are {6, 3, 73, 28}
    // and, one pixel right and down for the pressed look, {7, 4, 74, 28}.
    m_CaptionRect = {6, 3, W - 7, H - 2};
    m_CaptionRectDown = {7, 4, W - 6, H - 2};
}

void cktButton::DrawButtonPicture(QPainter& painter)
{
    // Pressed wins over hover, and hover over the normal picture; the disabled picture is used
    // only when none of these apply. An empty choice falls back to the normal picture, and if that
    // is empty too, nothing is drawn.
    const ButtonPicture* chosen = m_IsDown ? &m_PictureDown
        : m_IsOver                         ? &m_PictureOver
        : isEnabled()                      ? &m_Picture
                                           : &m_PictureDisabled;
    if (chosen->isEmpty())
        chosen = &m_Picture;
    if (chosen->isEmpty())
        return;
    m_PictureShown = true;

    const float W = float(width()), H = float(height());
    const int pw = chosen->size().width(), ph = chosen->size().height();
    const int off = m_IsDown ? 1 : 0;
    int tab = m_PictureTab;
    // The tab is lowered so the picture fits: with a height of 30, a picture 16 high and a tab of
    // 20, the tab becomes 14.
    if ((m_CaptionAlign == AlignTop || m_CaptionAlign == AlignBottom) && tab + ph > H)
        tab = int(H) - ph;
    if ((m_CaptionAlign == AlignLeft || m_CaptionAlign == AlignRight) && tab + pw > W)
        tab = int(W) - pw;

    // Centred, and one pixel right and down while pressed: a width of 80 and a picture 16 wide
    // give 32, or 33 when pressed.
    const int centreX = int(std::floor((W - pw) / 2.0f)) + off;
    const int centreY = int(std::floor((H - ph) / 2.0f)) + off;
    int x = 0, y = 0;
    // The alignment is the caption's, so the picture goes to the opposite side. With AlignTop, a
    // height of 30, a picture 16 high and no tab, y is 10; with AlignBottom it is 3. For left and
    // right, the caption rects lose the picture's width on the picture's side.
    switch (m_CaptionAlign) {
    case AlignNone: x = centreX; y = centreY; break;
    case AlignTop: x = centreX; y = int(H) - ph + off - tab - 4; break;
    case AlignBottom: x = centreX; y = off + tab + 3; break;
    case AlignLeft:
        x = int(W) - pw + off - tab - 4;
        y = centreY;
        m_CaptionRect.Right -= pw;
        m_CaptionRectDown.Right -= pw;
        break;
    case AlignRight:
        x = off + tab + 3;
        y = centreY;
        m_CaptionRect.Left += pw;
        m_CaptionRectDown.Left += pw;
        break;
    default: break;
    }

    // A bitmap drawn with the mask colour leaves that colour out; an icon keeps its own mask.
    // A picture of a kind that has no masked drawing is drawn as it is.
    const QRect target(x, y, pw, ph);
    if (m_UseMaskColor && chosen->kind() == ButtonPicture::Bitmap) {
        QPixmap masked = chosen->pixmap();
        masked.setMask(masked.createMaskFromColor(ColourValue::ToQColor(m_MaskColor), Qt::MaskInColor));
        painter.drawPixmap(target, masked);
    } else if (m_UseMaskColor && chosen->kind() == ButtonPicture::Icon) {
        painter.drawPixmap(target, chosen->pixmap());
    } else {
        painter.drawPixmap(QPoint(x, y), chosen->pixmap());
    }
}

void cktButton::DrawFocusRectangle(QImage& image)
{
    // A dotted frame that inverts every other pixel of the face.
    const Rect& r = m_FocusRect;
    // Each widget pixel covers ratio by ratio device pixels; the ratio is truncated to a whole
    // number and is at least 1.
    const int ratio = qMax(1, int(image.devicePixelRatio()));
    auto invert = [&](int x, int y) {
        // Only pixels whose coordinates add up to an even number are inverted, which gives the
        // dotted pattern.
        if (((x + y) & 1) != 0)
            return;
        for (int dy = 0; dy < ratio; ++dy)
            for (int dx = 0; dx < ratio; ++dx) {
                const int px = x * ratio + dx, py = y * ratio + dy;
                // Pixels that fall outside the image are skipped.
                if (!image.valid(px, py))
                    continue;
                const QRgb c = image.pixel(px, py);
                image.setPixel(px, py, qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)));
            }
    };
    // A frame with no width or height, as on a very small button, draws nothing.
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // Inverting a pixel twice would restore it, so each frame pixel is visited once. The rows take
    // the full width, the side loops leave out the top and bottom rows, and a frame one row high
    // or one column wide is not drawn twice.
    for (int x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        if (r.Bottom - 1 != r.Top)
            invert(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 != r.Left)
            invert(r.Right - 1, y);
    }
}

void cktButton::DrawButtonCaption(QPainter& painter)
{
    const int H = height();
    // The caption is measured with the same wrapping and mnemonic handling it is drawn with,
    // inside each rect's width.
    const QFontMetrics metrics(font());
    const int measureFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    // Both rects get a Top, because the pressed and disabled drawings below use either one.
    for (Rect* rect : {&m_CaptionRectDown, &m_CaptionRect}) {
        const int pressed = rect == &m_CaptionRectDown ? 1 : 0;
        const int h = m_Caption.isEmpty() ? 0
            : metrics.boundingRect(ToQRect(*rect), measureFlags, m_Caption).height();
        // Centred by the wrapped height, with the pressed rect one pixel lower: a height of 30 and
        // text 15 high give 7, or 8 when pressed.
        const int centred = int(std::floor((H - h) / 2.0)) + pressed;
        // Beside a drawn picture, AlignTop keeps the Top from SetCaptionRects, and AlignBottom
        // puts the text 6 above the bottom, at 9 for the same numbers.
        if (m_Style == Graphical && m_PictureShown) {
            switch (m_CaptionAlign) {
            case AlignTop: break;
            case AlignBottom: rect->Top = H - h - 6 + pressed; break;
            case AlignNone:
            case AlignLeft:
            case AlignRight: rect->Top = centred; break;
            default: break;
            }
        } else {
            rect->Top = centred;
        }
    }

    Qt::Alignment horizontal = Qt::AlignLeft;
    if (m_CaptionJustify == JustifyCenter)
        horizontal = Qt::AlignHCenter;
    else if (m_CaptionJustify == JustifyRight)
        horizontal = Qt::AlignRight;
    const int flags = horizontal | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    painter.setFont(font());
    // A disabled caption is drawn twice for an engraved look: first in the highlight shade one
    // pixel right and down, then in the shadow shade at the normal place over it.
    if (isEnabled()) {
        painter.setPen(ColourValue::ToQColor(m_FontColor));
        painter.drawText(ToQRect(m_IsDown ? m_CaptionRectDown : m_CaptionRect), flags, m_Caption);
    } else {
        painter.setPen(ColourValue::ToQColor(m_Shades.HighlightColor));
        painter.drawText(ToQRect(m_CaptionRectDown), flags, m_Caption);
        painter.setPen(ColourValue::ToQColor(m_Shades.ShadowColor));
        painter.drawText(ToQRect(m_CaptionRect), flags, m_Caption);
    }
}

void cktButton::DrawButtonBorder(QPainter& painter)
{
    const int W = width(), H = height();
    // D is 1 for the default button, or for a focused button that shows its border; it moves the
    // bevel one pixel in and adds a black outer frame.
    const int D = (m_Default || (m_HasFocus && m_ShowBorderOnFocus)) ? 1 : 0;
    const QColor light = ColourValue::ToQColor(m_Shades.LightColor);
    const QColor highlight = ColourValue::ToQColor(m_Shades.HighlightColor);
    const QColor shadow = ColourValue::ToQColor(m_Shades.ShadowColor);
    const QColor darkShadow = ColourValue::ToQColor(m_Shades.DarkShadowColor);
    const bool pressed = m_IsDown;
    // Each box adds two sides; its other two fall outside the widget or are painted over by a
    // later box. For D = 0 on an 80 by 30 button, the third box gives the top and left edges at 0,
    // the fourth box the right and bottom at 79 and 29, the first box the inner top and left at 1,
    // and the second box the inner right and bottom at 78 and 28. Pressing swaps the colours
    // within each pair.
    DrawBox(painter, D + 1, D + 1, W - D - 1, H - D - 1, pressed ? shadow : light);
    DrawBox(painter, D, D, W - D - 2, H - D - 2, pressed ? light : shadow);
    DrawBox(painter, D, D, W - D, H - D, pressed ? darkShadow : highlight);
    DrawBox(painter, D - 1, D - 1, W - D - 1, H - D - 1, pressed ? highlight : darkShadow);
    if (D == 1)
        DrawBox(painter, 0, 0, W - 1, H - 1, Qt::black);
}

void cktButton::paintEvent(QPaintEvent*)
{
    // Redraws first when no face exists yet or when the face's size differs from the widget's.
    if (m_Face.isNull() || m_Face.deviceIndependentSize().toSize() != size())
        Refresh();
    QPainter painter(this);
    painter.drawImage(0, 0, m_Face);
}

void cktButton::resizeEvent(QResizeEvent*)
{
    // Integer division. A side under 10 pixels is set to this minimum, and each side is checked on
    // its own.
    const int minimum = 150 / TwipsPerPixel;
    if (width() < 10)
        resize(minimum, height());
    if (height() < 10)
        resize(width(), minimum);
    // The focus frame sits 4 pixels in from each edge: on an 80 by 30 button it runs from 4 to 75
    // across and from 4 to 25 down.
    m_FocusRect = {4, 4, width() - 4, height() - 4};
    Refresh();
}

void cktButton::changeEvent(QEvent* event)
{
    switch (event->type()) {
    // Enabled is set through QWidget directly, so its signal is raised here rather than by a
    // setter.
    case QEvent::EnabledChange:
        emit propertyChanged("Enabled");
        Refresh();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        Refresh();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// ---- Input, focus and hover ----

QEvent::Type cktButton::AccessKeyClick()
{
    // Registered on the first call and then kept, so every call returns the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void cktButton::GrabMnemonic()
{
    // An id of 0 means no shortcut is held. The old shortcut is released first, so after a caption
    // change only the new key remains.
    if (m_MnemonicId) releaseShortcut(m_MnemonicId);
    m_MnemonicId = 0;
    const QKeySequence key = QKeySequence::mnemonic(m_Caption);
    // A caption with no & gives an empty sequence, and the button then has no access key.
    if (!key.isEmpty()) m_MnemonicId = grabShortcut(key);
}

bool cktButton::event(QEvent* event)
{
    // The caption's access key, as a push button answers it: the focus comes to the button, which
    // clicks unless another control of the window shares the key.
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->shortcutId() == m_MnemonicId && m_MnemonicId) {
        // Focus comes first, so the focus frame is drawn before the click.
        if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
        if (!static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            // Sent synchronously as its own event type, which the branch below turns into Click
            // only while the button is enabled.
            QEvent click(AccessKeyClick());
            QCoreApplication::sendEvent(this, &click);
        }
        return true;
    }
    if (event->type() == AccessKeyClick()) {
        if (isEnabled()) emit Click();
        return true;
    }
    // Enter on the focused button is the button's own key, not the form's default key.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Accepting the override makes Qt deliver the key to keyPressEvent instead of matching it
        // against shortcuts, such as a default button's Return shortcut.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void cktButton::focusInEvent(QFocusEvent* event)
{
    // The focus flag changes the border and the focus frame, so the face is redrawn.
    m_HasFocus = true;
    Refresh();
    QWidget::focusInEvent(event);
}

void cktButton::focusOutEvent(QFocusEvent* event)
{
    m_HasFocus = false;
    // Losing focus also raises a button that the space bar is holding down.
    m_IsDown = false;
    Refresh();
    QWidget::focusOutEvent(event);
}

void cktButton::AccessKeyPress(int KeyAscii)
{
    // Only Enter and Escape click; the default and cancel shortcuts pass these.
    if (isEnabled() && (KeyAscii == KeyEscape || KeyAscii == KeyEnter))
        emit Click();
}

void cktButton::keyPressEvent(QKeyEvent* event)
{
    const int KeyCode = KeyCodeOf(event);
    const int Shift = ShiftOf(event->modifiers());
    // A held key clicks once: the repeats raise KeyDown only.
    if (!m_KeyHeld) {
        if (KeyCode == KeyEnter) {
            emit Click();
        } else if (KeyCode == KeySpace) {
            m_IsDown = true;
            Refresh();
            // Space clicks on the press, not on the release; the release only raises the face.
            emit Click();
        }
    }
    m_KeyHeld = true;
    emit KeyDown(KeyCode, Shift);
    // KeyPress carries the first UTF-16 unit of the text; keys without text, such as the arrows,
    // raise no KeyPress.
    if (!event->text().isEmpty())
        emit KeyPress(event->text().at(0).unicode());
}

void cktButton::keyReleaseEvent(QKeyEvent* event)
{
    // The window system's key repeat sends releases too; only the real release counts.
    if (event->isAutoRepeat())
        return;
    const int KeyCode = KeyCodeOf(event);
    if (KeyCode == KeySpace) {
        m_IsDown = false;
        Refresh();
    }
    // Cleared only here, on the real release, so that the next press can click again.
    m_KeyHeld = false;
    emit KeyUp(KeyCode, ShiftOf(event->modifiers()));
}

bool cktButton::IsInside(float X, float Y) const
{
    // The right and bottom edges are exclusive: an X equal to the width is outside.
    return X >= 0 && X < float(width()) && Y >= 0 && Y < float(height());
}

void cktButton::HandleMouseDown(int Button, int Shift, float X, float Y)
{
    // Kept for a double click that is replayed without its own press, and for the shift that
    // MouseOut reports.
    m_LastMouseButton = Button;
    m_LastMouseShift = Shift;
    m_LastMouseX = X;
    m_LastMouseY = Y;
    // The right button never draws the button down, and its release never clicks.
    if (Button != RightButton) {
        m_IsDown = true;
        Refresh();
    }
    emit MouseDown(Button, Shift, X, Y);
}

void cktButton::mousePressEvent(QMouseEvent* event)
{
    // Marks this press as handled, for mouseDoubleClickEvent.
    m_PressSinceRelease = true;
    HandleMouseDown(ButtonsOf(event->button()), ShiftOf(event->modifiers()),
                    float(event->position().x()), float(event->position().y()));
}

void cktButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click comes either as a press of its own (then it has been
    // handled) or only as the double click: then it is a press with the last press's values,
    // so that the release that follows clicks a second time.
    if (m_PressSinceRelease)
        return;
    m_PressSinceRelease = true;
    HandleMouseDown(m_LastMouseButton, m_LastMouseShift, m_LastMouseX, m_LastMouseY);
}

void cktButton::mouseMoveEvent(QMouseEvent* event)
{
    const int Button = ButtonsOf(event->buttons());
    const int Shift = ShiftOf(event->modifiers());
    const float X = float(event->position().x()), Y = float(event->position().y());
    // Only entry is detected here; leaving is detected by the timer, because a move outside the
    // widget need not reach it.
    if (IsInside(X, Y) && !m_IsOver) {
        m_OverTimer.start();
        m_IsOver = true;
        emit MouseIn(Shift);
        Refresh();
    }
    emit MouseMove(Button, Shift, X, Y);
}

void cktButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_PressSinceRelease = false;
    const int Button = ButtonsOf(event->button());
    const int Shift = ShiftOf(event->modifiers());
    const float X = float(event->position().x()), Y = float(event->position().y());
    // Cleared for every button, but only a release of a button other than the right one redraws,
    // and it clicks only when released inside.
    m_IsDown = false;
    if (Button != RightButton) {
        Refresh();
        if (IsInside(X, Y))
            emit Click();
    }
    emit MouseUp(Button, Shift, X, Y);
}

void cktButton::OverTimer_Timer()
{
    // The pointer has left when the widget under it is another one.
    if (QApplication::widgetAt(QCursor::pos()) == this)
        return;
    // Stays stopped until mouseMoveEvent sees the pointer enter again.
    m_OverTimer.stop();
    m_IsOver = false;
    // Reports the shift of the last press, not the current one.
    emit MouseOut(m_LastMouseShift);
    Refresh();
    // While the button is held outside, the face shows raised; it stays pressed in itself.
    if (m_IsDown) {
        // Restoring m_IsDown afterwards keeps the press alive, so the redraw in mouseMoveEvent
        // shows the button down again when the pointer comes back.
        m_IsDown = false;
        Refresh();
        m_IsDown = true;
    }
}
