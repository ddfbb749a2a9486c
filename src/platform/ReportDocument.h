#pragma once

#include "platform/NamedReport.h"

// A report document: a template of the template library filled from the data file.
class ReportDocument : public NamedReport<ReportDocument> {
public:
    using NamedReport::NamedReport;
};
