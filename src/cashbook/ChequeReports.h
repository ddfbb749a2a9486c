#pragma once

#include "platform/ReportBuilder.h"

#include <QString>

// The builders of the cheque reports: "Cheque" fills the cheque form's four boxes for the cheque
// number it is given (its stored body, payee, amount and the amount in words), "ChequeBatch"
// lists a batch's cheques by date, then number, under its creation and print dates.
namespace ChequeReports {

// The amount in English words as a cheque writes it: "One thousand two hundred and thirty-four
// dollars and fifty-six cents"; "Zero dollars" for nothing.
QString AmountInWords(double amount);

ReportModel Cheque(const ReportParameters& parameters, QSqlDatabase db);
ReportModel ChequeBatch(const ReportParameters& parameters, QSqlDatabase db);

// Adds both builders to the registry.
void Register(ReportBuilderRegistry& registry);

} // namespace ChequeReports
