#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Banking the day's takings of the cash drawer. The candidates are the cash, cheque and manual
// credit card rows not banked yet, or banked on the day, that are drawer rows (of any day) or the
// cashbook rows of payments of invoices a patient bill was posted to. Cash is counted into one
// figure with the day's opening cash and the petty cash introduced; cheques and cards are listed
// one by one to be ticked. The banking records one "Bank" row a day ("BANK", the number of the sheet
// that first banked the day), whichever sheet of the day banks, with the banked rows as its children (the drawer's cash takings and payouts, the ticked
// lines) and their signed sum (Amount x AmountMultiplier) as its amount, the money taken to the
// bank, the cash kept back in the drawer ("Cash Funds Retained", a payment from the bank
// into the drawer) and the cash that came into the drawer as opening cash and petty cash ("Cash
// Funds Banked", a receipt from the drawer into the bank) on the retained-cash account, and the
// banking marks, all in one transaction. A banking with nothing to bank writes no bank row.
namespace Banking {

// Money texts as the banking view shows them: "$1,234.50", "-$12.00".
QString MoneyText(double amount);
// A money text read back: the currency sign, thousands separators and a sign accepted; a text
// that is no number counts as 0.
double ReadMoney(const QString& text);

// One listed candidate (a cheque or a card row).
struct Line {
    qint64 Number = 0;
    QDate Date;
    QString Details;
    QString AccountName; // the account's description; empty for a code not in the chart
    double Signed = 0;   // Amount x AmountMultiplier
    bool Banked = false; // banked on the day already: listed ticked
};

// What "Consolidate" shows for day: the total cash (opening cash + petty cash + the signed cash
// candidates), the cash proposed for the bank (the total less what the day's last banking kept
// back), the listed lines (those banked on the day first, then the latest first) and the total
// banked (the ticked lines and the proposed cash). Raises DbError.
struct View {
    double TotalCash = 0;
    double BankedCash = 0;
    double BankTotal = 0;
    QList<Line> Lines;
};
View Consolidate(QSqlDatabase db, const QDate& day, double openingCash, double pettyCash);

// The cash retained at the day's last banking: the size of its "Cash Funds Retained" row, 0 when
// there is none. Raises DbError.
double GetRetainedCash(QSqlDatabase db, const QDate& day);

// The cash to bank as the box keeps it: never below 0 nor above the total cash.
double ClampBanked(double typed, double totalCash);

// The statement that reads the candidates (one value: the day, "yyyy-MM-dd").
QString CandidatesSql();

// A banking as the view hands it over.
struct Request {
    QDate day;
    qint64 sheet = 0;                  // the day sheet (MTimesheets.Number)
    double openingCash = 0, openingCheque = 0, openingCredit = 0, pettyCash = 0;
    double bankedCash = 0;             // as typed; kept between 0 and the total cash
    QList<QPair<qint64, bool>> lines;  // every listed line with its tick
};
struct Result {
    bool ok = false;
    qint64 bankRow = 0;
    double amount = 0;   // the bank row's amount
    double totalCash = 0, bankedCash = 0;
    bool nothingBanked = false; // no line, no cash and nothing kept back: no bank row (one left earlier is removed)
    QString error;       // why nothing was written
};

// Records the banking in one transaction: the day sheet's figures, the retained-cash rows, the
// day's bank row (found again or made, whichever sheet of the day made it), the marks of the ticked and unticked lines and of the
// cash rows, the bank row's amount and the audit rows. The candidates and the total cash are read
// again inside it; a ticked line banked meanwhile on another day fails the banking. Any failure
// rolls everything back and is answered in error. A drawer whose total cash is below 0 (it paid out
// more than it held) banks no cash: its cash rows stay in it unbanked, for a later banking whose
// cash covers them, and no retained-cash row is written; its ticked lines are banked as ever. With
// no line ticked, no cash taken and nothing kept back, no bank row is written (one an earlier
// banking of the day left is removed, with its audit row) and nothingBanked says so. A day that
// holds more than one bank row (an earlier build wrote one for each sheet of the day) is banked under
// its first; every other one keeps the money of the lines it still holds, and is removed, with its
// audit row, when it holds none. An opening cash
// or petty cash below nil is refused (CashFiguresRefusal) and nothing is written. A day whose bank
// row is ticked (the bank presented it) is not banked again until the tick is cleared
// (TickedBankingNotBanked), and nothing is written; so is a day any of whose bank rows is ticked.
Result Bank(QSqlDatabase db, const Request& request, const QString& user, const QDateTime& now);

// The steps of Bank, each on the caller's transaction. SaveRetainedCash writes the two
// retained-cash rows of the day (rewritten, or removed when their amount becomes 0; an amount
// below 0 counts as 0) and answers their numbers; CreateBankTransaction finds the day's (first) bank
// row, or makes one for the sheet, and answers its number. Raise DbError.
QList<qint64> SaveRetainedCash(QSqlDatabase db, const QDate& day, double retained, double funds, const QString& user,
                              const QDateTime& now);
qint64 CreateBankTransaction(QSqlDatabase db, const QDate& day, qint64 sheet, const QDateTime& now);

inline constexpr char RetainedDetails[] = "Cash Funds Retained";
inline constexpr char FundsDetails[] = "Cash Funds Banked";
inline constexpr char BankDetails[] = "Bank";
inline constexpr char SummaryQuestion[] =
    "Selected transactions have been banked, would you like to print the bank summary slip?";
inline constexpr char Title[] = "Bank";
inline constexpr char LineTakenMeanwhile[] =
    "A listed transaction has been banked on another day meanwhile. Please consolidate again.";
inline constexpr char TickedBankingNotBanked[] =
    "The day's banking has been ticked as presented by the bank: it cannot be banked again while its \"Bank\" row is "
    "ticked. Untick the \"Bank\" row's Rec cell in the cashbook first (its lines are unticked with it), then bank again.";
inline constexpr char NoRetainedCashAccount[] = "The chart of accounts has no account for the cash retained in the drawer.";
inline constexpr char NoIncomeAccount[] = "The chart of accounts has no top level income account for the bank row.";
inline constexpr char Failed[] = "The takings could not be banked; nothing has been changed.";
inline constexpr char NothingToBank[] = "There is nothing to bank for this day: no bank row has been written.";
inline constexpr char NegativeOpeningCash[] =
    "The opening cash cannot be negative. Please type the cash the drawer held at the start of the day: $0.00 or more.";
inline constexpr char NegativePettyCash[] =
    "The petty cash introduced cannot be negative. Please type the cash put into the drawer: $0.00 or more.";

// Why a day sheet's opening cash and petty cash introduced cannot be banked, empty when they can:
// the cash that came into the drawer is banked on a "Cash Funds Banked" row, told apart from the
// cash kept back by its sign, so neither figure may be below nil (NegativeOpeningCash, then
// NegativePettyCash).
QString CashFiguresRefusal(double openingCash, double pettyCash);

} // namespace Banking
