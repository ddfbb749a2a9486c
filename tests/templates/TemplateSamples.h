#pragma once

#include "platform/ReportModel.h"

#include <QString>

// A report template filled with sample figures the way the report component fills it: header
// tokens replaced, detail rows written into the elements the template names, totals and
// placeholders overwritten.
QString sampleFilledTemplate(const QString& name, const QString& html);

// The model of a statement sample ("PROFITLOSS", "BALANCESHEET") whose totals add up; the
// samples of those templates are rendered from it.
ReportModel sampleModel(const QString& name);
