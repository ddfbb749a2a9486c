#pragma once

#include <QCloseEvent>
#include <QDialog>

// A dialog that belongs to the screen that made it and lives as long as that screen: the title
// bar's close button does what Esc does (the dialog's reject) and only hides it, so the owner's
// instance stays; a close by the program (unloading the windows) ends it.
class OwnedDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!event->spontaneous()) {
            event->accept();
            return;
        }
        event->ignore();
        if (isVisible()) reject();
    }
};
