#pragma once

class ReportBuilderRegistry;

// The practice's reports built from the patient bills.
//
// "MedicalBilling" (StartDate, EndDate, Detail): the posted bill lines of the day sheets dated
// StartDate to EndDate by practitioner (the practitioner whose income account the line carries),
// with the patient, the item and the amount posted (the line's Total; Medicare + Gap for a gap
// line); lines of codes that are not posted are left out. Detail 0 gives one total per
// practitioner.
namespace MedicalReports {

void Register(ReportBuilderRegistry& registry);

} // namespace MedicalReports
