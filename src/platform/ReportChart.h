#pragma once

#include "platform/NamedReport.h"

// A chart drawn from the data file.
class ReportChart : public NamedReport<ReportChart> {
public:
    using NamedReport::NamedReport;
};
