/*
 * Builds a dialog's button strip with the confirm button, then Cancel, at its right, and hands
 * both buttons back through the reference parameters.
 */
#include "controls/widgets/DialogButtons.h"

#include "controls/widgets/ScreenKit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

QWidget* DialogButtons(QWidget* dialog, const QString& confirmCaption, QPushButton*& confirm, QPushButton*& cancel)
{
    auto* buttons = new QWidget(dialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    confirm = Kit::button(buttons, QStringLiteral("cmdConfirm"), confirmCaption);
    cancel = Kit::button(buttons, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    auto* strip = new QHBoxLayout(buttons);
    strip->setContentsMargins(0, 0, 0, 0);
    // The stretch goes first and takes the spare width, so both buttons sit against the strip's
    // right edge, which has no margin.
    strip->addStretch();
    strip->addWidget(confirm);
    strip->addWidget(cancel);
    return buttons;
}
