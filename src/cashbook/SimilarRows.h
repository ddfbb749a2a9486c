#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The cashbook rows that look like a transaction about to be entered, so the user can see a
// duplicate before it is written: an invoice payment that the bank statement already brought in,
// or a bank line already in the cashbook. Also what the possible-duplicate dialog ("frmSimilar")
// is asked and answers, so any screen opens it by name.
namespace SimilarRows {

// A cashbook row like the transaction.
struct Row {
    qint64 Number = 0;
    QDate Date;
    QString Details;
    double Amount = 0;
    QString Account;
    qint64 Invoice = 0; // the invoice a payment of an invoice paid, else 0
    int Days = 0;       // days between the row's date and the transaction's
};

// For an invoice payment: top rows that are no split parent and no invoice payment yet, of the
// kind (payments, or receipts), of the same amount (and within amountRange of it), less than
// dateRange + 1 days from the date. Nearest date first; rows of an amount of 0 or less are left out.
QList<Row> ForPayment(QSqlDatabase db, bool payments, double amount, const QDate& date, double dateRange,
                      double amountRange);

// For a bank line: the rows, parents and children alike, of the line's kind whose amount differs
// by at most amountRange and whose date by at most days; the nearest day first.
QList<Row> ForLine(QSqlDatabase db, bool payment, double amount, const QDate& date, double amountRange, int days);
// The statement of ForLine, for its plan; values in order: the line's date, payment, the amount's
// bounds, the amount, the amount range, the first day and the day after the last.
QString LineSql();

// What the possible-duplicate dialog shows: the texts of its explanation and its two buttons, the
// transaction about to be entered and the rows like it (nearest date first; a row of no amount is
// not listed).
struct Request {
    QString caption;     // over the transaction's boxes
    QString explanation; // what the buttons do
    QString confirmText; // the confirm button ("&Assign", "&Skip")
    QString cancelText;  // the cancel button ("&New payment", "&New transaction")
    bool confirmNeedsSelection = false; // confirm only with a row selected
    QString account;
    QString details;
    QDate date;
    double amount = 0;
    QList<Row> rows;
};

// What the user chose: confirm (with the selected row's number, 0 when none), or cancel.
struct Result {
    bool confirmed = false;
    qint64 selected = 0;
};

// The dialog registered as "frmSimilar" answers a request, modally. One window may be asked
// again and again.
class Dialog {
public:
    virtual ~Dialog() = default;
    virtual Result Ask(const Request& request) = 0;
};
inline constexpr char DialogName[] = "frmSimilar";
inline constexpr char DialogMissing[] = "The possible-duplicate dialog is not available.";

// Asks window (a window made of the screen DialogName) the request; not confirmed when the
// window is none or no such dialog.
inline Result Ask(QObject* window, const Request& request)
{
    auto* dialog = dynamic_cast<Dialog*>(window);
    return dialog ? dialog->Ask(request) : Result{};
}

} // namespace SimilarRows
