#pragma once

#include <QString>
#include <QVariant>

// The arithmetic of a patient bill's line, without the data file: the fee is the Medicare rebate
// plus the patient's gap, and the line's Total is the part its billing code charges.
namespace BillRules {

inline constexpr char Medicare[] = "BB - Medicare";
inline constexpr char Repat[] = "BB - Repat";
inline constexpr char Account[] = "PP - Account";
inline constexpr char Cash[] = "pp - cash";
inline constexpr char GapCode[] = "pp - gap";

struct Line {
    qint64 BillNumber = 0;
    qint64 LineNumber = 0;
    QString ItemCode;
    QString Description;
    QString BillCode;
    double Fee = 0;
    double Medicare = 0;
    double Gap = 0;
    double Repat = 0;
    double Total = 0;
    QString Account;
};

// The billing codes the program gives a meaning to; any other text of the list is kept on the line
// but never posted.
enum class Code { Medicare, Repat, Account, Cash, Gap, Other };
// Which of them a text is, compared without regard to case or to blanks before or after it
// ("bb - medicare " is "BB - Medicare"), as the Billing cell reads a typed code: the line's Total,
// its posting and the reports of what it posted all read the code through this.
Code CodeOf(const QString& billCode);

// The line's Total for the code: Medicare for "BB - Medicare", Repat for "BB - Repat", the Fee for
// every other code, read by CodeOf.
void SetBillLineTotal(Line& line, const QString& billCode);

// The edits of the bill grid's amount cells: a new Fee or Medicare amount sets the Gap to
// Fee - Medicare, a new Gap sets the Fee to Medicare + Gap; a new Repat amount is stored. Each
// then sets the Total by the line's own code.
enum class Amount { Fee, Medicare, Gap, Repat };
void Edit(Line& line, Amount which, double value);

// The check of a line before it is written: the messages (each ending in a line break) and the
// column the cursor goes to; empty text when the line may be written.
struct Check {
    QString Message;
    int FocusColumn = -1;
};
Check CheckLine(const QString& itemCode, const QString& billCode);

inline constexpr char NoItemCode[] = "You must specify a valid item code.";
inline constexpr char NoBillCode[] = "Billing code cannot be empty.";
inline constexpr char UnknownItem[] = "The item code you have entered does not exist in the database.";
inline constexpr char UnknownItemTitle[] = "Item";
// A billing code typed that is none of the list (BillStore::ListedCode).
inline constexpr char UnknownBillCode[] = "The billing code you have entered does not exist in the database.";
inline constexpr char UnknownBillCodeTitle[] = "Billing";

// Where a posted line goes, by its code read by CodeOf: the amount of the day's
// Medicare invoice, of the day's veterans' invoice and of the patient's invoice, each in whole
// cents as its invoice line is written; Posted is false for a code that is not posted at all. A
// bulk-bill line spelt exactly "BB - Medicare" or "BB - Repat" (as the Billing cell stores it)
// charges its payer its Total, which the Subtotal cell shows and takes as typed; under any other
// spelling ("bb - medicare", "BB - Medicare ") it charges the amount the Total rule gives
// (SetBillLineTotal), whatever Total it holds: a line stored while the rule read the code in its
// listed case only holds the whole fee under a code in another case. The posting, the Daybook
// and the practitioner income report all take a line's amounts from this.
struct Route {
    bool Posted = false;
    bool ToMedicare = false;
    bool ToRepat = false;
    bool ToPatient = false;
    double MedicareAmount = 0;
    double RepatAmount = 0;
    double PatientAmount = 0;
    // What the line posted in all, to every invoice it went to.
    double Amount() const { return MedicareAmount + RepatAmount + PatientAmount; }
};
Route RouteOf(const Line& line);

// A line's code as RouteOf reads it: which code (CodeOf), and whether it is spelt exactly as the
// Total rule writes a bulk-bill code. A caller routing many lines of few codes (a report's SQL
// function) reads each code once and routes the lines with it.
struct CodeRead {
    Code Kind = Code::Other;
    bool AsWritten = false;
};
CodeRead ReadCode(const QString& billCode);
Route RouteOf(const Line& line, CodeRead read);

} // namespace BillRules
