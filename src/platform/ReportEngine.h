#pragma once

#include "base/AppError.h"
#include "platform/ReportChart.h"
#include "platform/ReportDocument.h"
#include "platform/ReportOptions.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// A failure of the report component: a number, a description and where it arose.
class ReportError : public AppError {
public:
    ReportError(int number, const QString& description, const QString& source = QStringLiteral("ReportEngine"))
        : AppError(description, number), m_source(source)
    {
    }
    QString source() const { return m_source; }

private:
    QString m_source;
};

// The report component: the report options dialog, and reports and charts opened by name.
// The program holds one engine for its whole run (reportEngine(), from the services): the
// window-showing engine; tests install a recording one.
//
// Flag bits of ShowOptions: 1 StartDate, 2 EndDate, 4 Detail, 8 Account, 16 User, 32 Number,
// 128 ShowYTD, 256 ShowPercentage, 512 ChartType, 1024 + 2048 the depreciation schedule's
// account and Period; 64, 8192 and 16384 make the dates a quarter, a month or a year.
class ReportEngine {
public:
    enum Flag : long {
        StartDateFlag = 1,
        EndDateFlag = 2,
        DetailFlag = 4,
        AccountFlag = 8,
        UserFlag = 16,
        NumberFlag = 32,
        QuarterFlag = 64,
        ShowYTDFlag = 128,
        ShowPercentageFlag = 256,
        ChartTypeFlag = 512,
        DepreciationAccountFlag = 1024,
        PeriodFlag = 2048,
        MonthFlag = 8192,
        YearFlag = 16384,
    };
    // Results of ShowOptions: 0 the user cancelled, 1 OK; an added button with the key -k
    // gives k + 1 (the "-1:Export" button gives 2).
    enum Result : long { Cancelled = 0, Confirmed = 1 };

    virtual ~ReportEngine() = default;

    virtual std::shared_ptr<ReportChart> OpenChart(const QString& name) = 0;
    virtual std::shared_ptr<ReportDocument> OpenReport(const QString& name) = 0;

    // Shows the options dialog with the fields flags selects. options is created when empty and
    // holds the user's choices afterwards (also the starting values of the next dialog).
    // presets: "key:value" texts; a positive key is a flag bit whose field starts with the value
    // ("1:dd/mm/yyyy", "8:codes;"), a negative key adds a button captioned with the value.
    virtual long ShowOptions(long& flags, std::shared_ptr<ReportOptions>& options,
                             const QStringList& presets = {}) = 0;

    // Reads the presets: the values of positive keys by flag bit, and the added buttons in order.
    struct Presets {
        QList<QPair<long, QString>> fields;  // flag bit, starting value
        QList<QPair<long, QString>> buttons; // result of the button, caption
    };
    static Presets ParsePresets(const QStringList& presets);
};

// The engine of the installed services. Without one, a quiet engine that cancels every options
// dialog and shows nothing is used, so core code never blocks.
ReportEngine& reportEngine();
