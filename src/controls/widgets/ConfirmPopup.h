#pragma once

#include <QWidget>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;

// A small popup that hands its entries back to its owner: "Con&firm" raises Confirmed(Cancel)
// and, unless a handler cancels, resets and hides the popup; "&Cancel" and the user clicking
// another window of the program reset and hide it without Confirmed. The hide that follows a
// confirmation is no cancel. The owner makes it once, fills it before each showing and reads it
// in its Confirmed handler.
class ConfirmPopup : public QWidget {
    Q_OBJECT
public:
    QFrame* Details = nullptr; // the framed figures, when the popup has them
    QPushButton* cmdConfirm = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    // Raised by "Con&firm"; a handler that sets Cancel keeps the popup open as it is.
    void Confirmed(bool& Cancel);

public slots:
    void cmdConfirm_Click();
    void cmdCancel_Click();

protected:
    // The first showing puts Confirm and Cancel after every field in Tab's order (the fields of a
    // popup are made after its buttons).
    void showEvent(class QShowEvent* event) override;
    ConfirmPopup(QWidget* parent, const QString& name, const QString& title);

    // Makes Details, a framed panel whose grid of two columns (captions, boxes) is returned.
    QGridLayout* makeDetails();
    // "Con&firm" and "&Cancel" at the right of a row, for the popup to place.
    QHBoxLayout* buttonStrip();
    // The popup's state between uses.
    virtual void Reset() = 0;
    // Whether the entries may be confirmed: a popup that refuses tells the user why itself.
    virtual bool MayConfirm() { return true; }
    void ResetAndHide();

private:
    bool m_buttonsLast = false;
};
