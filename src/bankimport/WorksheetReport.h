#pragma once

#include "cashbook/CashbookReports.h"
#include "platform/ReportBuilder.h"

// "BankStatement" as the bank import extends it. Without "ImportStatement" it is the cashbook's
// bank reconciliation statement of StartDate to EndDate. With "ImportStatement" (a worksheet's
// number) the statement is followed by that worksheet's lines under the statement file's name and
// the day it was imported: the payments, then the receipts, each line with its date, payment
// type, reference, details, account and amount and "Uploaded" once it is in the cashbook, each
// kind with its total.
namespace WorksheetReport {

ReportModel Build(const ReportParameters& parameters, QSqlDatabase db);

// The template element the worksheet's lines go into, that of their heading, the table of the
// lines with its column headings (left out when the worksheet has no lines) and the element that
// holds them all (left out when there is no worksheet).
inline constexpr char Section[] = "Worksheet";
inline constexpr char Heading[] = "WorksheetHeading";
inline constexpr char Table[] = "WorksheetTable";
inline constexpr const char* Part = CashbookReports::WorksheetPart;
// The element of the bank reconciliation statement itself.
inline constexpr char Statement[] = "Detail";

} // namespace WorksheetReport
