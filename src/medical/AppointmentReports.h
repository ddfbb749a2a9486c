#pragma once

class ReportBuilderRegistry;

// The appointment book's reports.
//
// "MedicalSchedule" (StartDate, EndDate): the booked slots of the day sheets dated StartDate to
// EndDate, a caption per day and a line per booking: the time, the practitioner and the patient.
//
// "Daybook" (StartDate): one line per posted bill of the day's sheets: the patient, what the bill
// charges (Billing), the payments of its invoice made that day by "Cash", "Cheque" and "Credit"
// (cards and every other way of paying), what the patient still owes on the bill ("Account"),
// the "Medicare" and "Vet Affairs" parts, "Workers Comp" (always 0) and the "Total" of those
// columns, which is the billing; then a totals line.
//
// "BankSummary" (Date as "dd/mm/yyyy"): the bank's details from the settings ("BankAccount",
// "BankBSB" / "BankAccountNumber", "BankBranch"), one line per cheque or card row banked under the
// day's bank rows (the drawer's name, else the row's details; bank, account, BSB, cheque number,
// amount), then the cash banked (the cash rows under them, less the cash retained) and the total,
// which is the bank rows' amount.
namespace AppointmentReports {

void Register(ReportBuilderRegistry& registry);

} // namespace AppointmentReports
