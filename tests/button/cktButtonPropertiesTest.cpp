/*
 * Tests cktButton's colour shades, its defaults and its save and restore through PropertyBag.
 * ExpectSameProperties compares every getter of two buttons, so the persistence tests can check
 * that a button written to a bag and read into a fresh one matches the original. Setting
 * ButtonColor recomputes the derived shadeColors. Resetting the colours emits propertyChanged once
 * per property. The bag leaves out any value equal to its default. When reading, each missing key
 * goes back to the default, and a missing Enabled means disabled.
 */
#include "PropertyBag.h"
#include "cktButton.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using ColourValue::Rgb;

// Builds a solid square pixmap. The side length differs between the Picture and PictureOver
// values, so the two saved pictures are not identical.
ButtonPicture SquarePicture(QColor colour, int side = 16)
{
    QPixmap pixmap(side, side);
    pixmap.fill(colour);
    return ButtonPicture(pixmap, ButtonPicture::Bitmap);
}

// The shades are checked as well as ButtonColor, so ReadProperties must also recompute the derived
// shadeColors, not just store the colour.
void ExpectSameProperties(const cktButton& a, const cktButton& b)
{
    EXPECT_EQ(a.ButtonColor(), b.ButtonColor());
    EXPECT_EQ(a.Caption(), b.Caption());
    EXPECT_EQ(a.CaptionAlign(), b.CaptionAlign());
    EXPECT_EQ(a.CaptionJustify(), b.CaptionJustify());
    EXPECT_EQ(a.Enabled(), b.Enabled());
    EXPECT_EQ(a.Font(), b.Font());
    EXPECT_EQ(a.FontColor(), b.FontColor());
    EXPECT_EQ(a.MaskColor(), b.MaskColor());
    EXPECT_EQ(a.MouseIcon(), b.MouseIcon());
    EXPECT_EQ(a.MousePointer(), b.MousePointer());
    EXPECT_EQ(a.Picture(), b.Picture());
    EXPECT_EQ(a.PictureDisabled(), b.PictureDisabled());
    EXPECT_EQ(a.PictureDown(), b.PictureDown());
    EXPECT_EQ(a.PictureOver(), b.PictureOver());
    EXPECT_EQ(a.PictureTab(), b.PictureTab());
    EXPECT_EQ(a.ShowBorderOnFocus(), b.ShowBorderOnFocus());
    EXPECT_EQ(a.ShowFocusRect(), b.ShowFocusRect());
    EXPECT_EQ(a.Style(), b.Style());
    EXPECT_EQ(a.UseMaskColor(), b.UseMaskColor());
    EXPECT_EQ(a.shadeColors().LightColor, b.shadeColors().LightColor);
    EXPECT_EQ(a.shadeColors().DarkShadowColor, b.shadeColors().DarkShadowColor);
}

TEST(cktButtonColours, WhiteGivesTheFourShades)
{
    cktButton button(nullptr, "cmdHelp");
    // Highlight and light stay at 255, while shadow and dark shadow drop to 170 and 73 on every
    // channel.
    button.setButtonColor(Rgb(255, 255, 255));
    EXPECT_EQ(button.shadeColors().HighlightColor, Rgb(255, 255, 255));
    EXPECT_EQ(button.shadeColors().LightColor, Rgb(255, 255, 255));
    EXPECT_EQ(button.shadeColors().ShadowColor, Rgb(170, 170, 170));
    EXPECT_EQ(button.shadeColors().DarkShadowColor, Rgb(73, 73, 73));
}

TEST(cktButtonColours, ShadesKeepHueAndSaturation)
{
    // RGB(0, 128, 255) has lightness 0.5: the shades lighten towards white and darken
    // towards black along the same hue.
    cktButton button(nullptr, "cmdHelp");
    button.setButtonColor(Rgb(0, 128, 255));
    // Green 191.5 goes to the even 192.
    EXPECT_EQ(button.shadeColors().HighlightColor, Rgb(128, 192, 255));
    // Each channel is scaled like white's shadow: 255 goes to 170 and 128 goes to 85, with the
    // zero channel left at 0.
    EXPECT_EQ(button.shadeColors().ShadowColor, Rgb(0, 85, 170));
    EXPECT_EQ(button.shadeColors().DarkShadowColor, Rgb(0, 37, 73));
}

TEST(cktButtonColours, ResetColorsToDefaultRestoresTheSystemColours)
{
    cktButton reference(nullptr, "cmdPrint");
    cktButton button(nullptr, "cmdPrint");
    button.setButtonColor(Rgb(255, 255, 255));
    button.setFontColor(Rgb(255, 0, 0));
    // The spy is attached after the two setters, so it counts only the signals from
    // ResetColorsToDefault, in the order they were emitted.
    QSignalSpy changed(&button, &cktButton::propertyChanged);

    button.ResetColorsToDefault();

    EXPECT_EQ(button.ButtonColor(), 0x8000000Fu);
    EXPECT_EQ(button.FontColor(), 0x80000012u);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), "ButtonColor");
    EXPECT_EQ(changed.at(1).at(0).toString(), "FontColor");
    // The shades follow the system button face again.
    EXPECT_EQ(button.shadeColors().ShadowColor, reference.shadeColors().ShadowColor);
    EXPECT_EQ(button.shadeColors().HighlightColor, reference.shadeColors().HighlightColor);
    // This shows the shades were recomputed from the restored face colour and did not keep white's
    // 170.
    EXPECT_NE(button.shadeColors().ShadowColor, Rgb(170, 170, 170));
}

TEST(cktButtonColours, SystemColoursComeFromThePalette)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(ColourValue::ToQColor(0x8000000F).rgb(), palette.color(QPalette::Button).rgb());
    EXPECT_EQ(ColourValue::ToQColor(0x80000012).rgb(), palette.color(QPalette::ButtonText).rgb());
    EXPECT_EQ(ColourValue::ToQColor(0x80000010).rgb(), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(ColourValue::ToQColor(0x80000014).rgb(), palette.color(QPalette::Light).rgb());
    EXPECT_EQ(ColourValue::ToQColor(Rgb(10, 20, 30)), QColor(10, 20, 30));
    // An out-of-range system value resolves to 0 instead of failing.
    EXPECT_EQ(ColourValue::Resolve(0x800000FF), 0u) << "an unknown system colour is black";
}

// Buttons in these tests have a parent form, so a new button's Font can be compared with the
// form's font.
class cktButtonPersistence : public ::testing::Test
{
protected:
    QWidget form;
};

TEST_F(cktButtonPersistence, NewButtonTakesItsNameAndTheDefaults)
{
    cktButton button(&form, "cmdPrint");
    EXPECT_EQ(button.Caption(), "cmdPrint");
    EXPECT_EQ(button.CaptionJustify(), cktButton::JustifyCenter);
    EXPECT_EQ(button.CaptionAlign(), cktButton::AlignNone);
    EXPECT_TRUE(button.ShowFocusRect());
    EXPECT_TRUE(button.ShowBorderOnFocus());
    EXPECT_EQ(button.Font(), form.font());
    EXPECT_EQ(button.ButtonColor(), 0x8000000Fu);
    // The expected size matches 15 twips to a pixel: 1536/15 = 102.4 rounds to 102, and 432/15 =
    // 28.8 rounds to 29.
    EXPECT_EQ(button.size(), QSize(102, 29)) << "1536 by 432 twips";
}

TEST_F(cktButtonPersistence, DefaultsWriteOnlyEnabled)
{
    cktButton button(&form, "cmdPrint");
    PropertyBag bag;
    button.WriteProperties(bag);
    // Every other property still equals its default and is left out. Enabled is written without a
    // default, so it is always stored.
    EXPECT_EQ(bag.values().keys(), QStringList{"Enabled"});
    EXPECT_EQ(bag.values().value("Enabled"), QVariant(true));

    cktButton restored(&form, "cmdPrint");
    restored.ReadProperties(bag);
    ExpectSameProperties(button, restored);
}

TEST_F(cktButtonPersistence, ChangedPropertiesRoundTrip)
{
    cktButton button(&form, "cmdTag");
    button.setButtonColor(Rgb(200, 220, 255));
    button.setCaption("&Print");
    button.setCaptionAlign(cktButton::AlignLeft);
    button.setCaptionJustify(cktButton::JustifyRight);
    QFont font("DejaVu Sans", 13);
    font.setBold(true);
    button.setFont(font);
    button.setFontColor(Rgb(128, 0, 0));
    button.setMaskColor(Rgb(255, 0, 255));
    button.setMousePointer(11);
    button.setPicture(SquarePicture(Qt::red));
    button.setPictureOver(SquarePicture(Qt::blue, 20));
    button.setPictureTab(3);
    button.setShowBorderOnFocus(false);
    button.setStyle(cktButton::Graphical);
    button.setUseMaskColor(true);

    PropertyBag bag;
    button.WriteProperties(bag);
    const QStringList expected = {"ButtonColor", "Caption", "CaptionAlign", "CaptionJustify",
        "Enabled", "Font", "FontColor", "MaskColor", "MousePointer", "Picture", "PictureOver",
        "PictureTab", "ShowBorderOnFocus", "Style", "UseMaskColor"};
    QStringList keys = bag.values().keys();
    keys.sort();
    // Properties left at their defaults (MouseIcon, PictureDisabled, PictureDown, ShowFocusRect)
    // do not appear among the keys.
    EXPECT_EQ(keys, expected);

    cktButton restored(&form, "cmdTag");
    restored.ReadProperties(bag);
    ExpectSameProperties(button, restored);
    EXPECT_TRUE(restored.Font().bold());
    EXPECT_EQ(restored.Font().pointSize(), 13);
}

TEST_F(cktButtonPersistence, MissingKeysTakeDefaultsAndNoEnabledMeansDisabled)
{
    cktButton button(&form, "cmdCheque");
    button.setCaption("Something else");
    button.setButtonColor(Rgb(1, 2, 3));
    // A read resets every property missing from the bag, not only those present. Caption goes back
    // to the name passed to the constructor, and the -7 tab is clamped to 0 the same way
    // setPictureTab clamps it.
    button.ReadProperties(PropertyBag(QVariantMap{{"PictureTab", -7}}));
    EXPECT_FALSE(button.Enabled());
    EXPECT_EQ(button.Caption(), "cmdCheque");
    EXPECT_EQ(button.ButtonColor(), 0x8000000Fu);
    EXPECT_EQ(button.PictureTab(), 0);

    button.ReadProperties(PropertyBag(QVariantMap{{"Enabled", true}}));
    EXPECT_TRUE(button.Enabled());
}

TEST(cktButtonProperties, NegativePictureTabIsStoredAsZero)
{
    cktButton button(nullptr, "cmdHelp");
    // Negative values are clamped to 0, and non-negative values are kept as given.
    button.setPictureTab(-5);
    EXPECT_EQ(button.PictureTab(), 0);
    button.setPictureTab(7);
    EXPECT_EQ(button.PictureTab(), 7);
}

TEST(cktButtonProperties, FontIsCopiedNotShared)
{
    cktButton button(nullptr, "cmdHelp");
    QFont font("DejaVu Serif", 15);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    button.setFont(font);
    // Changing the caller's QFont afterwards must leave the button's font unchanged.
    font.setPointSize(30);
    font.setItalic(false);

    EXPECT_EQ(button.Font().family(), "DejaVu Serif");
    EXPECT_EQ(button.Font().pointSize(), 15);
    EXPECT_TRUE(button.Font().italic());
    EXPECT_TRUE(button.Font().underline());
    EXPECT_TRUE(button.Font().strikeOut());
    EXPECT_FALSE(button.Font().bold());
}

TEST(cktButtonProperties, PropertyBagLeavesOutDefaults)
{
    PropertyBag bag;
    // A value equal to the given default is not written. A call with no default, as for C, always
    // writes.
    bag.WriteProperty("A", 1, 1);
    bag.WriteProperty("B", 2, 1);
    bag.WriteProperty("C", false);
    EXPECT_EQ(bag.values().keys(), (QStringList{"B", "C"}));
    // A missing key reads back as the default passed to ReadProperty.
    EXPECT_EQ(bag.ReadProperty("A", 5), QVariant(5));
    EXPECT_EQ(bag.ReadProperty("B", 5), QVariant(2));
    bag.WriteProperty("B", 1, 1);
    EXPECT_FALSE(bag.contains("B")) << "writing the default again removes an older value";
}

} // namespace
