/*
 * Translates Qt key, modifier and button values into the numeric codes listed in the header, and
 * picks out a few key combinations the grid treats specially.
 */
#include "controls/widgets/GridKeys.h"

#include <QKeyEvent>

namespace GridKeys {

int keyCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    // Qt's digit and letter keys already have these values (Qt::Key_0 is 0x30, Qt::Key_A is 0x41),
    // so they pass through unchanged.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    // F1 gives 112, F5 gives 116 and F12 gives 123.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    // Any other key keeps only its low 16 bits.
    return key & 0xFFFF;
}

int shiftMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    // The bits combine, so Shift+Ctrl gives 3 and Shift+Ctrl+Alt gives 7.
    if (modifiers & Qt::ShiftModifier) mask |= 1;
    if (modifiers & Qt::ControlModifier) mask |= 2;
    if (modifiers & Qt::AltModifier) mask |= 4;
    return mask;
}

int buttonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    // Buttons held together combine the same way, so left plus right gives 3.
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

bool isMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers others = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The menu key counts with or without Shift. Shift+F10 needs Shift, and both are refused when
    // Ctrl, Alt or Meta is held.
    if (key == Qt::Key_Menu) return !others;
    return key == Qt::Key_F10 && (modifiers & Qt::ShiftModifier) && !others;
}

bool isLeavingTab(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is not checked, so Ctrl+Shift+Tab, whether it arrives as Tab or Backtab, also leaves.
    return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier);
}

bool isStrayAltKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Alt together with Ctrl is left alone, and a key with no text, such as an arrow, is never
    // stray.
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !event.text().isEmpty();
}

} // namespace GridKeys
