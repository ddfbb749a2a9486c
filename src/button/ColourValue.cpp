#include "ColourValue.h"

#include <QApplication>
#include <QPalette>

namespace ColourValue {

namespace {

struct SystemColour
{
    quint32 index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// System colour indexes and the palette roles of the same meaning.
constexpr SystemColour SystemColours[] = {
    {0x01, QPalette::Active, QPalette::Window},          // desktop
    {0x02, QPalette::Active, QPalette::Highlight},       // active caption
    {0x03, QPalette::Inactive, QPalette::Highlight},     // inactive caption
    {0x04, QPalette::Active, QPalette::Window},          // menu
    {0x05, QPalette::Active, QPalette::Base},            // window background
    {0x06, QPalette::Active, QPalette::Shadow},          // window frame
    {0x07, QPalette::Active, QPalette::WindowText},      // menu text
    {0x08, QPalette::Active, QPalette::WindowText},      // window text
    {0x09, QPalette::Active, QPalette::HighlightedText}, // caption text
    {0x0A, QPalette::Active, QPalette::Window},          // active border
    {0x0B, QPalette::Inactive, QPalette::Window},        // inactive border
    {0x0C, QPalette::Active, QPalette::Dark},            // application workspace
    {0x0D, QPalette::Active, QPalette::Highlight},       // selected item
    {0x0E, QPalette::Active, QPalette::HighlightedText}, // selected item text
    {0x0F, QPalette::Active, QPalette::Button},          // button face
    {0x10, QPalette::Active, QPalette::Dark},            // button shadow
    {0x11, QPalette::Disabled, QPalette::Text},          // grey text
    {0x12, QPalette::Active, QPalette::ButtonText},      // button text
    {0x13, QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {0x14, QPalette::Active, QPalette::Light},           // button highlight
    {0x15, QPalette::Active, QPalette::Shadow},          // button dark shadow
    {0x16, QPalette::Active, QPalette::Midlight},        // button light
    {0x17, QPalette::Active, QPalette::ToolTipText},     // tip text
    {0x18, QPalette::Active, QPalette::ToolTipBase},     // tip background
};

} // namespace

quint32 Resolve(quint32 colour)
{
    if ((colour & SystemFlag) == 0)
        return colour & 0xFFFFFFu;
    const quint32 index = colour & ~SystemFlag;
    for (const SystemColour& entry : SystemColours) {
        if (entry.index == index)
            return FromQColor(QApplication::palette().color(entry.group, entry.role));
    }
    return 0;
}

QColor ToQColor(quint32 colour)
{
    const quint32 rgb = Resolve(colour);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

quint32 FromQColor(const QColor& colour)
{
    return Rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace ColourValue
