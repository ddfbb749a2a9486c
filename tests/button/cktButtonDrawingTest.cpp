/*
 * Paints a cktButton into images and reads single pixels to check its look. The checks cover the
 * two-ring bevel raised and pressed, the black frame of a default or focused button, the dotted
 * focus rectangle, the embossed disabled caption, and a picture beside the caption, masked or not,
 * with one picture per state. Most grabs are also saved to the test output directory for a person
 * to inspect. The fixture gives each test a fresh 120 by 40 button, and tests that need focus show
 * and activate the form themselves.
 */
#include "Patience.h"
#include "TestPaths.h"
#include "cktButton.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ColourValue::Rgb;

// Opaque magenta in QRgb's ARGB order; the mask colour set with Rgb(255, 0, 255) must match it.
constexpr QRgb Magenta = 0xFFFF00FF;

// A 16-pixel printer on a magenta ground, the usual mask colour of such pictures.
QPixmap PrinterPixmap()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Magenta);
    QPainter painter(&image);
    painter.fillRect(4, 1, 8, 5, Qt::white);
    painter.setPen(QColor(40, 40, 40));
    painter.drawRect(4, 1, 7, 5);
    // The dark body covers picture pixels x 1 to 14 and y 6 to 11; the picture tests sample pixel
    // (1, 7) of it to find where the picture landed.
    painter.fillRect(1, 6, 14, 6, QColor(60, 70, 90));
    painter.fillRect(4, 10, 8, 5, Qt::white);
    painter.drawRect(4, 10, 7, 5);
    painter.fillRect(12, 7, 2, 1, QColor(0, 200, 0));
    painter.end();
    return QPixmap::fromImage(image);
}

QColor Shade(quint32 colour) { return ColourValue::ToQColor(colour); }

// Returns the grab it saved, so the checks read the same pixels that were written to the file.
QImage Save(cktButton& button, const QString& name)
{
    const QImage image = button.grab().toImage();
    image.save(QDir(testOutputDir()).filePath(name));
    return image;
}

class cktButtonDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = new cktButton(&form, "cmdPrint");
        button->setGeometry(10, 10, 120, 40);
        button->setCaption("&Print");
    }

    QWidget form;
    cktButton* button = nullptr;
};

TEST_F(cktButtonDrawing, RaisedAndPressedBevels)
{
    const int W = button->width(), H = button->height();
    const cktButton::Shades s = button->shadeColors();
    const QImage raised = Save(*button, "button-default.png");
    // Raised means the outer ring is highlight at the top-left and dark shadow at the
    // bottom-right, the inner ring is light and shadow, and the face colour starts at the third
    // pixel.
    EXPECT_EQ(raised.pixelColor(0, 0), Shade(s.HighlightColor));
    EXPECT_EQ(raised.pixelColor(1, 1), Shade(s.LightColor));
    EXPECT_EQ(raised.pixelColor(W - 1, H - 1), Shade(s.DarkShadowColor));
    EXPECT_EQ(raised.pixelColor(W - 2, H - 2), Shade(s.ShadowColor));
    EXPECT_EQ(raised.pixelColor(W - 2, 5), Shade(s.ShadowColor));
    EXPECT_EQ(raised.pixelColor(W / 2, 2), Shade(button->ButtonColor()));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const QImage pressed = Save(*button, "button-pressed.png");
    // Pressing swaps the rings, moving the dark colours to the top-left.
    EXPECT_EQ(pressed.pixelColor(0, 0), Shade(s.DarkShadowColor));
    EXPECT_EQ(pressed.pixelColor(1, 1), Shade(s.ShadowColor));
    EXPECT_EQ(pressed.pixelColor(W - 1, H - 1), Shade(s.HighlightColor));
    EXPECT_EQ(pressed.pixelColor(W - 2, H - 2), Shade(s.LightColor));
    EXPECT_NE(pressed.copy(2, 2, W - 4, H - 4), raised.copy(2, 2, W - 4, H - 4))
        << "the caption moves with the face";

    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // A release restores every pixel of the raised look, not only the bevel.
    EXPECT_EQ(button->grab().toImage(), raised);
}

TEST_F(cktButtonDrawing, DefaultButtonHasABlackFrameOutsideTheBevel)
{
    const int W = button->width(), H = button->height();
    button->setDefault(true);
    const QImage image = Save(*button, "button-default-frame.png");
    // The default frame takes the outermost pixel and pushes the bevel in by one, so highlight
    // moves to (1, 1) and dark shadow to (W - 2, H - 2).
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - 1, H - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), Shade(button->shadeColors().HighlightColor));
    EXPECT_EQ(image.pixelColor(W - 2, H - 2), Shade(button->shadeColors().DarkShadowColor));
}

TEST_F(cktButtonDrawing, FocusFrameAndFocusRectangleFollowTheSwitches)
{
    form.show();
    form.activateWindow();
    // Focus only goes to a widget in an active window, so the test waits for activation before
    // calling setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kPatienceMs));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    // Right and bottom are coordinates, not sizes: for the 120 by 40 button the rectangle is 4, 4,
    // 116, 36.
    const cktButton::Rect expected{4, 4, button->width() - 4, button->height() - 4};
    EXPECT_EQ(button->focusRect(), expected);

    const QImage focused = Save(*button, "button-focused.png");
    EXPECT_EQ(focused.pixelColor(0, 0), QColor(Qt::black));
    const QColor face = Shade(button->ButtonColor());
    const QColor inverted(255 - face.red(), 255 - face.green(), 255 - face.blue());
    // Alternate pixels of the dotted rectangle are the face colour inverted, so (4, 4) is inverted
    // and its neighbour (5, 4) is plain face.
    EXPECT_EQ(focused.pixelColor(4, 4), inverted) << "dotted frame";
    EXPECT_EQ(focused.pixelColor(5, 4), face);

    button->setShowBorderOnFocus(false);
    button->setShowFocusRect(false);
    const QImage plain = button->grab().toImage();
    // With both switches off, the black frame goes and the outer highlight returns to the corner.
    EXPECT_EQ(plain.pixelColor(0, 0), Shade(button->shadeColors().HighlightColor));
    EXPECT_EQ(plain.pixelColor(4, 4), face);
}

TEST_F(cktButtonDrawing, DisabledCaptionIsEmbossed)
{
    button->setFont(QFont("DejaVu Sans", 12, QFont::Bold));
    button->setEnabled(false);
    const QImage image = Save(*button, "button-disabled.png");
    const QColor text = Shade(button->FontColor());
    int shadow = 0, highlight = 0, textPixels = 0;
    // The scan stays two pixels in so the bevel's own shadow and highlight rings are not counted;
    // the embossed caption must show both colours and no pixel in the normal font colour.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            shadow += c == Shade(button->shadeColors().ShadowColor);
            highlight += c == Shade(button->shadeColors().HighlightColor);
            textPixels += c == text;
        }
    EXPECT_GT(shadow, 20);
    EXPECT_GT(highlight, 5);
    EXPECT_EQ(textPixels, 0);
}

TEST_F(cktButtonDrawing, PictureStandsBesideTheCaption)
{
    const int W = button->width();
    button->setStyle(cktButton::Graphical);
    button->setPicture(ButtonPicture(PrinterPixmap(), ButtonPicture::Bitmap));
    button->setUseMaskColor(true);
    button->setMaskColor(Rgb(255, 0, 255));
    button->setCaptionAlign(cktButton::AlignLeft);
    button->Refresh();

    EXPECT_TRUE(button->pictureShown());
    // The picture's 16 pixels come off the right side of the caption rectangle, and the pressed
    // rectangle lies one pixel further right.
    EXPECT_EQ(button->captionRect().Right, W - 7 - 16);
    EXPECT_EQ(button->captionRectDown().Right, W - 6 - 16);
    const QImage image = Save(*button, "button-picture.png");
    // Right edge of the picture 4 pixels in; the magenta ground is left out.
    const int x = W - 16 - 4, y = (button->height() - 16) / 2;
    // For the 120 by 40 button the picture starts at x 100, y 12. Pixel (1, 7) of the picture is
    // the printer body, while its magenta corner at (x, y) must show the button face because the
    // mask colour is left out.
    EXPECT_EQ(image.pixelColor(x + 1, y + 7), QColor(60, 70, 90));
    EXPECT_EQ(image.pixelColor(x, y), Shade(button->ButtonColor()));

    button->setPictureTab(6);
    // A picture tab of 6 moves the picture 6 pixels left, away from the right edge.
    EXPECT_EQ(button->grab().toImage().pixelColor(x - 6 + 1, y + 7), QColor(60, 70, 90));

    // A Standard button shows no picture and centres its caption again.
    button->setStyle(cktButton::Standard);
    EXPECT_FALSE(button->pictureShown());
    EXPECT_EQ(button->captionRect().Right, W - 7);
}

TEST_F(cktButtonDrawing, PictureForEachState)
{
    // Solid squares let the single centre pixel tell which picture was drawn.
    auto square = [](QColor colour) {
        QPixmap pixmap(12, 12);
        pixmap.fill(colour);
        return ButtonPicture(pixmap, ButtonPicture::Bitmap);
    };
    button->setStyle(cktButton::Graphical);
    button->setCaption(QString());
    button->setPicture(square(Qt::red));
    button->setPictureDown(square(Qt::blue));
    const QPoint centre(button->width() / 2, button->height() / 2);
    EXPECT_EQ(button->grab().toImage().pixelColor(centre), QColor(Qt::red));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(button->grab().toImage().pixelColor(centre), QColor(Qt::blue));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);

    // Disabled without a picture of its own: the normal one; with one: that.
    button->setEnabled(false);
    EXPECT_EQ(button->grab().toImage().pixelColor(centre), QColor(Qt::red));
    button->setPictureDisabled(square(Qt::gray));
    EXPECT_EQ(button->grab().toImage().pixelColor(centre), QColor(Qt::gray));
}

TEST_F(cktButtonDrawing, PictureWithoutMaskedDrawingIsDrawnAsItIs)
{
    // A picture of a kind that has no masked drawing is drawn unmasked instead of failing
    // the paint.
    button->setStyle(cktButton::Graphical);
    button->setCaptionAlign(cktButton::AlignRight);
    button->setUseMaskColor(true);
    button->setMaskColor(Rgb(255, 0, 255));
    button->setPicture(ButtonPicture(PrinterPixmap(), ButtonPicture::Other));
    const QImage image = Save(*button, "button-picture-unmasked.png");
    EXPECT_TRUE(button->pictureShown());
    // With the caption aligned right, the picture stands at the left with its first pixel at x 3,
    // and it keeps its magenta ground even though a mask colour is set.
    const int x = 3, y = (button->height() - 16) / 2;
    EXPECT_EQ(image.pixelColor(x, y), QColor(Magenta));
    // The caption begins after a 6-pixel margin plus the 16-pixel picture, at 22.
    EXPECT_EQ(button->captionRect().Left, 6 + 16);
}

TEST(cktButtonLayout, NarrowButtonIsWidenedToTenPixels)
{
    QWidget form;
    cktButton button(&form, "cmdTag");
    form.show();
    button.resize(5, 30);
    EXPECT_EQ(button.width(), 10);
    button.resize(40, 4);
    EXPECT_EQ(button.height(), 10);
    // The focus rectangle follows the widened size: 40 by 10 gives a right of 36 and a bottom of
    // 6.
    EXPECT_EQ(button.focusRect(), (cktButton::Rect{4, 4, 36, 6}));
}

TEST(cktButtonLayout, AllStatesSheet)
{
    // One sheet of the looks, for a person to compare.
    QWidget form;
    // Four state columns (normal, pressed, disabled, default) by three face-colour rows, each
    // button 120 by 40 on a 130 by 50 pitch, give a form of 530 by 160.
    form.resize(4 * 130 + 10, 3 * 50 + 10);
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(220, 220, 220));
    form.setPalette(palette);
    const quint32 colours[] = {ColourValue::ButtonFace, Rgb(255, 255, 255), Rgb(0, 128, 255)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto* b = new cktButton(&form);
            b->setGeometry(10 + column * 130, 10 + row * 50, 120, 40);
            b->setButtonColor(colours[row]);
            if (row == 2)
                b->setFontColor(Rgb(255, 255, 255));
            b->setStyle(cktButton::Graphical);
            b->setUseMaskColor(true);
            b->setMaskColor(Rgb(255, 0, 255));
            b->setPicture(ButtonPicture(PrinterPixmap(), ButtonPicture::Bitmap));
            b->setCaptionAlign(cktButton::AlignRight);
            const QString captions[] = {"&Print", "Pressed", "Disabled", "Default"};
            b->setCaption(captions[column]);
            if (column == 1)
                QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            if (column == 2)
                b->setEnabled(false);
            if (column == 3)
                b->setDefault(true);
        }
    }
    const QImage sheet = form.grab().toImage();
    EXPECT_TRUE(sheet.save(QDir(testOutputDir()).filePath("button-sheet.png")));
    // Each row's buttons show their face colour between the picture and the caption.
    const qreal scale = sheet.devicePixelRatio();
    // Samples x 45, which is 35 pixels into each first-column button, at the button's middle row;
    // row 0's system face colour is not checked.
    auto face = [&](int row) { return sheet.pixelColor(QPoint(int((10 + 35) * scale), int((10 + row * 50 + 20) * scale))); };
    EXPECT_EQ(face(1), QColor(255, 255, 255));
    EXPECT_EQ(face(2), QColor(0, 128, 255));
}

} // namespace
