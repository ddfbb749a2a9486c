#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

class AppError;
class QLabel;
class QLineEdit;
class QToolButton;
class Recordset;

// The record navigator of the record screens (its objectName is "adoSource", as the screens name
// it): first, previous, next and last arrows around a caption, over a recordset of the screen's
// own. Text boxes bound to fields of the current row show them on arrival and are written to the
// row when the navigator leaves it.
//
// Events, called synchronously:
//   WillMove(Cancel)  before any move away from the current row (arrows, Move..., Refresh);
//                     setting Cancel keeps the navigator where it is;
//   MoveComplete()    after every arrival (also at a re-query, and with no row at all);
//   Error(text)       a read or write of the navigator's own failed (the move did not happen);
//   Refused(text)     a bound box's text is no value its field takes (a date box's text that is
//                     no date): nothing was written and the move did not happen; told through
//                     Error when not set.
//   WillWrite()       the bound boxes' values are about to be written (SaveBoundFields), inside
//                     the write's transaction: the screen checks again what the values rely on
//                     (another user may have changed it since the boxes were filled); raising
//                     AppError refuses the save as the row's own refusal does (nothing written,
//                     then Error).
//   ReadAgain()       at every arrival at a row, before the bound boxes show it: true when the
//                     row as read may no longer be what is stored (a value it holds names what
//                     another user has changed since); the row is then read as stored (as
//                     ShowStoredRow reads it), so the whole record shows as stored now. A row
//                     read as stored that is gone leaves the navigator on the next row, which is
//                     asked in turn.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    explicit RecordNavigator(QWidget* parent = nullptr);
    ~RecordNavigator() override;

    struct Events {
        std::function<void(bool& Cancel)> WillMove;
        std::function<void()> MoveComplete;
        std::function<void(const QString& description)> Error;
        std::function<void(const QString& description)> Refused;
        std::function<void()> WillWrite;
        std::function<bool()> ReadAgain;
    };
    Events& events() { return m_events; }

    // The rows to step through: a SELECT over db with its values bound. Opens them (the
    // navigator stands on the first row) and completes the arrival. False after an Error.
    bool setRecordSource(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // Reads the rows again and stands on the row it stood on, else the first. False when a
    // WillMove cancelled or an Error was raised.
    bool Refresh();

    // The recordset (nullptr before a record source is set). Its position is the navigator's.
    Recordset* recordset() const { return m_rs.get(); }
    int RecordCount() const;
    int Position() const; // 1-based; 0 when there is no row

    // Moves; false when cancelled, impossible or failed. Each saves the bound boxes first.
    bool MoveFirst();
    bool MovePrevious();
    bool MoveNext();
    bool MoveLast();
    bool MoveTo(int position); // 1-based
    // Stands on the first row, in the rows' order, on whose criteria hold as the rows are stored
    // now (the recordset's FirstMatch: one statement for the matching rows, the rows not read
    // again): a row another user added since the rows were read is read in with them; false (and
    // no move) when none does.
    bool FindFirst(const QString& criteria);

    // A box shown from field and written back to it; a date field shows and takes "dd/mm/yyyy".
    // A date box typed over with a text that is no date, or emptied, is refused (Refused) with
    // InvalidDateText and shows the stored date again (a row stored without a date shows an empty
    // box, which is not refused while it is left so).
    void bind(QLineEdit* box, const QString& field, bool isDate = false);
    // A box of a money field: shown as "$1,234.50"; what is typed is written as the number it
    // reads as (currency sign, separators and sign accepted), an empty box as 0. It is a number
    // box (NumberBox): a text that is no number is refused with `invalid` and nothing is written.
    void bindMoney(QLineEdit* box, const QString& field,
                   const QString& invalid = QStringLiteral("The amount must be a numeric value."));
    // What a date box's text that is no date (an empty one too) is refused with.
    static constexpr char InvalidDateText[] = "The date you have entered is invalid. Please check the value and try again.";

    // Writes the bound boxes whose text differs from what they were shown (and from what the row
    // holds now) into the row, the screen's WillWrite in the same transaction. False (after Error)
    // when the row or WillWrite refused a value; the boxes keep what was typed, but for a date box
    // refused (after Refused), which shows the stored date again. A row another user changed (a
    // field typed over no longer holds what its box was shown), replaced or deleted since it was
    // shown is not written: the row shows what is stored (ShowStoredRow) before Error tells the user.
    bool SaveBoundFields();
    // Shows the current row's values in the bound boxes again.
    void ShowBoundFields();
    // Shows the current row's value in one bound box again, as shown from now on (after the
    // screen wrote that field itself and read the row again).
    void ShowBoundField(QLineEdit* box);
    // The text the bound box was last shown from the row (empty for a box not bound).
    QString ShownText(QLineEdit* box) const;
    // After a save refused because another user changed, replaced or deleted the row (the
    // screen's own write or the navigator's): the row is read as stored and the arrival completes
    // again; a row gone leaves the navigator on the row after it, else the last.
    void ShowStoredRow();
    // Writes the edit the screen made in the recordset's current row (fields of its own boxes).
    // A refusal drops the edit (WriteFailed) and raises again.
    void UpdateRow();
    // A write of the current row failed with e (in a transaction of the caller's, rolled back by
    // now): the pending edit is dropped, and when another user changed, replaced or deleted the row
    // the row shows what is stored (ShowStoredRow).
    void WriteFailed(const AppError& e);

    QString Caption() const;
    void setCaption(const QString& caption);

    QToolButton* cmdFirst = nullptr;
    QToolButton* cmdPrevious = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdLast = nullptr;

private:
    struct Binding {
        QLineEdit* box;
        QString field;
        bool isDate;
        bool isMoney = false;
        QString shownText; // what the box was last given from the row
    };
    bool leaveRow();
    // The current row read as stored; a row gone leaves the navigator on the row after it, else the
    // last, which is read as stored in turn when the screen asks (ReadAgain). Raises DbError.
    void readStoredRow();
    bool moveWith(const std::function<void()>& move);
    // An arrival: the row read again when the screen asks (ReadAgain), then showArrival.
    void arrived();
    // The arrows enabled as the position allows, the bound boxes shown, then MoveComplete.
    void showArrival();
    void fail(const QString& description);
    QString shown(const Binding& b) const;
    void show(Binding& b);

    Events m_events;
    std::unique_ptr<Recordset> m_rs;
    QList<Binding> m_bindings;
    QLabel* m_caption = nullptr;
};
