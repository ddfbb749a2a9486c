#pragma once

#include "platform/Prompt.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

// A picture of a window with a message the scripted prompt was asked, drawn over the window's middle
// as the program's prompt shows it (its title, text, icon and OK button), for a person to look at.
// The message is drawn without being put on the screen, so which window is active does not change.
inline QImage withMessage(QWidget* window, const ScriptedPrompt::Message& message)
{
    QMessageBox box;
    box.setAttribute(Qt::WA_DontShowOnScreen);
    box.setWindowTitle(message.title);
    box.setText(message.text);
    switch (message.flags & 0x70) {
    case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    QImage picture = window->grab().toImage();
    const QPixmap shown = box.grab();
    QPainter painter(&picture);
    const QPoint at = window->rect().center() - shown.rect().center();
    painter.fillRect(QRect(at, shown.size()).adjusted(-1, -1, 1, 1), Qt::darkGray); // the box's edge
    painter.drawPixmap(at, shown);
    painter.end();
    box.hide();
    return picture;
}
