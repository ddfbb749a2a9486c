#pragma once

#include "base/AppError.h"
#include "platform/widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QDialog>

// A dialog that belongs to the screen that made it and lives as long as that screen: the title
// bar's close button does what Esc does (the dialog's reject) and only hides it, so the owner's
// instance stays for its next showing; a close by the program (unloading the windows) ends it.
// The owner makes it with ownedWindow (or as a child) and deletes it when done.
class RecordDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// A window of the registry owned by `owner`: it is made by its registered name, is not deleted
// on close and lives until the owner deletes it or unloads. A name the program has no window for,
// or a window of another class, fails with `missing`.
template <class T> T* ownedWindow(QWidget* owner, const char* name, const char* missing)
{
    auto* w = qobject_cast<T*>(WindowRegistry::instance().createOwned(QString::fromLatin1(name), owner));
    if (!w) throw AppError(QString::fromLatin1(missing));
    return w;
}
