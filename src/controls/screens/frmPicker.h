#pragma once

#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QListWidget;
class aAccountList;

// The one picker of the program: a borderless popup that the data-entry screens open under a
// field or a grid cell to choose a date, an account or one entry of a list. Configured for each
// use by its Action, it reports through Value and the signals Change and Dismissed. The caller
// places and shows it (PlaceAt does both).
//
// Actions: 1 date, 2 account (ExtraData: one data-entry role code, or a list of codes),
// 3 payment type, 4 payment description, 5 data-entry role, 6 report role, 7 tax code,
// 8 client, 9 fee item, 10 the ";"-separated entries of ExtraData, 11 the first column of the
// rows of the statement in ExtraData; 0 idle.
class frmPicker : public QWidget {
    Q_OBJECT
public:
    explicit frmPicker(QWidget* parent = nullptr);
    ~frmPicker() override;

    QVariant ExtraData() const { return m_extraData; }
    void setExtraData(const QVariant& data) { m_extraData = data; }

    // Read: the stored value, reduced for Actions 5 to 9 to the code the caller stores.
    // Write: stores it, shows it in the visible list and raises Change (always).
    QVariant Value() const;
    void setValue(const QVariant& value);

    // Fills, shows and sizes the list of that Action; any other number leaves the picker idle
    // and 1 by 1 twips. Raises DbError when a list's statement cannot be run (the lists stay
    // hidden then). Value is not reset: set it after the Action.
    int Action() const { return m_action; }
    void setAction(int action);

    // Closes a visible picker in use: Action 0, Value and ExtraData Null, hidden, then Dismissed.
    // Does nothing on a hidden or idle picker.
    void Dismiss();

    // The caller's mark of its use ("grid", "combo", …).
    QString Tag() const;
    void setTag(const QString& tag);

    // Shows the picker with its top-left corner just below the screen rectangle of a field or a
    // grid cell, or above it when it would run past the bottom of the screen. With modal true the
    // call returns only when the picker has been dismissed.
    void PlaceAt(const QRect& fieldOnScreen, bool modal = false);

    // The picker's own font size in points (the window font, never changed by font settings).
    double WindowFontSize() const;

    QCalendarWidget* datePicker() const { return m_datePicker; }
    aAccountList* listAccounts() const { return m_listAccounts; }
    QListWidget* listOptions() const { return m_listOptions; }
    QListWidget* listCustom() const { return m_listCustom; }

signals:
    void Change();
    void Dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void hideLists();
    void showValue();
    void sizeToList(QWidget* control);
    void fillOptions(const QString& sql);
    void watch(QWidget* control);
    void selectListText(QListWidget* list, const QString& text, bool matchCodes);
    void endUse();
    static int twipsToPixels(int twips, bool horizontal, const QWidget* w);

    QCalendarWidget* m_datePicker = nullptr;
    aAccountList* m_listAccounts = nullptr;
    QListWidget* m_listOptions = nullptr;
    QListWidget* m_listCustom = nullptr;

    QVariant m_value;
    QVariant m_extraData;
    int m_action = 0;
    QSize m_size{1, 1};      // the size the current Action gives the window
    bool m_showing = false;    // a Value being shown in a list: its selection signals are ours
    bool m_dismissing = false;
};

// The shared picker: created on first use, the same object afterwards, until DropPicker.
frmPicker* GetPicker();
// Unloads the shared picker (closing the data file does this); the next GetPicker makes a new one.
void DropPicker();
// The shared picker with its Change and Dismissed followed by a screen's two handlers. The picker
// is made again after the data file was closed, so `followed` keeps the one the screen follows and
// a new one is connected once.
template <class Screen>
frmPicker* FollowPicker(QPointer<frmPicker>& followed, Screen* screen, void (Screen::*change)(),
                        void (Screen::*dismissed)())
{
    frmPicker* picker = GetPicker();
    if (followed == picker) return picker;
    followed = picker;
    QObject::connect(picker, &frmPicker::Change, screen, change);
    QObject::connect(picker, &frmPicker::Dismissed, screen, dismissed);
    return picker;
}
