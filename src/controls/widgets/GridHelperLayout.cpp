/*
 * Resizes grid controls so they fill their container to the right and down to the owner's
 * "Buttons" strip, using each control's current x as its margin.
 */
#include "controls/widgets/GridHelperLayout.h"

#include <QWidget>

namespace GridHelper {

namespace {

// The cap on the right and bottom margin for the single-control layout.
constexpr int kMarginCap = 20;

QWidget* buttonStrip(QWidget* owner)
{
    return owner ? owner->findChild<QWidget*>(QStringLiteral("Buttons")) : nullptr;
}

} // namespace

void LayoutButtons(QWidget* target, QWidget* owner)
{
    if (!target) return;
    QWidget* container = target->parentWidget();
    if (!container) return;
    QWidget* strip = buttonStrip(owner);
    const QRect inner = container->contentsRect();
    // Target at x=8 in a 500-wide contents rect: width = 500-8-8 = 484. At x=30 the margin caps at
    // 20: 500-30-20 = 450.
    const int m = qMin(target->x(), kMarginCap);
    int height = target->height();
    if (strip) {
        // Height is counted from the bottom of the contents rect, not from the strip's position:
        // inner height, minus the target's top, the strip's height and the margin.
        const int h = inner.height() - target->y() - strip->height() - m;
        if (h >= 0) height = h;
    }
    int width = inner.width() - target->x() - m;
    if (width < 0) width = target->width();
    target->resize(width, height);
}

void LayoutButtons(const QList<QWidget*>& targets, QWidget* owner)
{
    QWidget* strip = buttonStrip(owner);
    for (QWidget* target : targets) {
        if (!target || !target->parentWidget()) continue;
        const QRect inner = target->parentWidget()->contentsRect();
        int height = target->height();
        if (strip) {
            const int h = inner.height() - target->y() - strip->height() - target->x();
            if (h >= 0) height = h;
        }
        // The margin here is x on both sides, with no cap.
        int width = inner.width() - 2 * target->x();
        if (width < 0) width = target->width();
        target->resize(width, height);
    }
}

} // namespace GridHelper
