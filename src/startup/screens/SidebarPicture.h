#pragma once

#include <QPixmap>
#include <QSize>

// The side picture of the login window and the set-up wizard: a deep blue band with the
// program's name running up its side.
namespace SidebarPicture {
// bottomSpace keeps the foot of the picture free for other text.
QPixmap make(const QSize& size, int bottomSpace = 0);
}
