#pragma once

#include "medical/BillRules.h"
#include "medical/PractitionerColumns.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The patient bill of one appointment: a slot of a day sheet in one practitioner's column, at most
// one MBills row per (sheet, slot, BoundColumn of that practitioner), with its lines in
// MBillLines. Every value is bound.
namespace BillStore {

inline constexpr char UnknownClient[] = "UNKNOWN";
inline constexpr char NoSuchPatient[] = "Patient does not exist.";

struct Bill {
    qint64 Number = 0;
    QString Client;             // the patient's client code, or "UNKNOWN"
    bool ClientKnown = false;   // false when no client has the patient's name
    qint64 InvoiceNumber = 0;   // the patient invoice of an earlier posting, 0 before
    qint64 PractitionerNumber = 0;
};

// The bill of the appointment, made (numbered from the counter "bill") when it is missing; every
// opening writes the client of that name (case ignored) into it, "UNKNOWN" when there is none.
// Nothing without a sheet, a slot, a practitioner's column (the time column) or a name. Runs in
// one transaction, looking the bill up again inside it. Raises DbError.
std::optional<Bill> Open(QSqlDatabase db, qint64 sheet, qint64 lineNumber, const PractitionerColumns::Column* column,
                         const QString& patientName);

// The SELECT of the bill's lines in LineNumber order (one bound value: the bill's Number).
inline constexpr char LinesQuery[] = "SELECT * FROM MBillLines WHERE BillNumber = ? ORDER BY LineNumber";
// The billing codes offered, in the table's own order.
inline constexpr char BillCodesQuery[] = "select BillCode from MBillCodes";
// The billing code of the list that a typed code names: the first code of MBillCodes equal to it
// without regard to case or to blanks before or after, as the list spells it (its blanks around
// left off); nothing when the list has none. Raises DbError.
std::optional<QString> ListedCode(QSqlDatabase db, const QString& typed);

// The income account of a practitioner's lines: the account of the role "Operator_<n>" (empty
// when none has it). Raises DbError.
QString PractitionerAccount(QSqlDatabase db, qint64 practitionerNumber);

// The fee item of that code in the schedule of fees (the first of equal codes), as a line
// coded "PP - Account" with its Total; nothing when the schedule has no such item. Raises DbError.
std::optional<BillRules::Line> FeeItem(QSqlDatabase db, const QString& itemCode);

} // namespace BillStore
