/*
 * Reads a bill line's billing code as one of the codes the program gives a meaning to, and does
 * the line's arithmetic: Edit keeps Fee equal to Medicare plus Gap and then resets Total through
 * SetBillLineTotal, and RouteOf splits the line's amounts over the Medicare, veterans' and patient
 * invoices, both reading the code through CodeOf.
 */
#include "medical/BillRules.h"

#include "platform/Money.h"

#include <utility>

namespace BillRules {

Code CodeOf(const QString& billCode)
{
    static const std::pair<const char*, Code> codes[] = {
        {Medicare, Code::Medicare}, {Repat, Code::Repat}, {Account, Code::Account}, {Cash, Code::Cash}, {GapCode, Code::Gap}};
    const QString read = billCode.trimmed();
    // Only the typed text is trimmed, and the match ignores case, so " PP - CASH" reads as Cash;
    // no match gives Other.
    for (const auto& [text, code] : codes)
        if (read.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return code;
    return Code::Other;
}

void SetBillLineTotal(Line& line, const QString& billCode)
{
    switch (CodeOf(billCode)) {
    case Code::Medicare: line.Total = line.Medicare; break;
    case Code::Repat: line.Total = line.Repat; break;
    default: line.Total = line.Fee; break;
    }
}

void Edit(Line& line, Amount which, double value)
{
    switch (which) {
    case Amount::Fee:
        line.Fee = value;
        // Example: Fee 100 and Medicare 85 give a Gap of 15.
        line.Gap = line.Fee - line.Medicare;
        break;
    case Amount::Medicare:
        line.Medicare = value;
        line.Gap = line.Fee - line.Medicare;
        break;
    case Amount::Gap:
        line.Gap = value;
        // A Gap edit keeps Medicare fixed: Medicare 85 and Gap 20 give a Fee of 105.
        line.Fee = line.Medicare + line.Gap;
        break;
    case Amount::Repat:
        line.Repat = value;
        break;
    }
    // The Total follows the line's stored code, so a Fee edit on a "BB - Medicare" line leaves
    // Total equal to Medicare.
    SetBillLineTotal(line, line.BillCode);
}

Check CheckLine(const QString& itemCode, const QString& billCode)
{
    Check c;
    if (itemCode.isEmpty()) {
        c.Message += QLatin1String(NoItemCode) + QLatin1Char('\n');
        c.FocusColumn = 0;
    }
    if (billCode.isEmpty()) {
        c.Message += QLatin1String(NoBillCode) + QLatin1Char('\n');
        // Both messages are kept, but the cursor goes to the item column first when the item code
        // is missing too.
        if (c.FocusColumn < 0) c.FocusColumn = 2;
    }
    return c;
}

CodeRead ReadCode(const QString& billCode)
{
    // AsWritten compares exactly, case and blanks included, so "bb - medicare" reads as Medicare
    // but not as written.
    return {CodeOf(billCode), billCode == QLatin1String(Medicare) || billCode == QLatin1String(Repat)};
}

Route RouteOf(const Line& line) { return RouteOf(line, ReadCode(line.BillCode)); }

Route RouteOf(const Line& line, CodeRead read)
{
    Route r;
    // A bulk-bill line spelt as the Total rule writes the code holds what the bill shows; under
    // any other spelling (an earlier build's or an older file's) its Total may be the whole fee,
    // and the rule's amount (SetBillLineTotal's) is charged instead.
    switch (read.Kind) {
    case Code::Medicare:
        r.ToMedicare = true;
        r.MedicareAmount = Money::Cents(read.AsWritten ? line.Total : line.Medicare);
        break;
    case Code::Repat:
        r.ToRepat = true;
        r.RepatAmount = Money::Cents(read.AsWritten ? line.Total : line.Repat);
        break;
    case Code::Account:
    case Code::Cash:
        r.ToPatient = true;
        r.PatientAmount = Money::Cents(line.Total);
        break;
    case Code::Gap:
        // One gap line is split in two: Medicare 85 goes to the day's Medicare invoice and Gap 15
        // to the patient's.
        r.ToMedicare = r.ToPatient = true;
        r.MedicareAmount = Money::Cents(line.Medicare);
        r.PatientAmount = Money::Cents(line.Gap);
        break;
    case Code::Other:
        break;
    }
    r.Posted = r.ToMedicare || r.ToRepat || r.ToPatient;
    return r;
}

} // namespace BillRules
