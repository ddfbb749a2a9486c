/*
 * Closes from the window system become a reject; closes by the program pass.
 */
#include "controls/widgets/RecordDialog.h"

#include <QCloseEvent>

void RecordDialog::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    if (isVisible()) reject();
}
