#pragma once

#include "platform/ReportDocument.h"
#include "platform/ReportOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class ReportEngine;

// How a print command runs a report: the options dialog (skipped for flags 0), then the report
// opened by name, its named parameters set, and the document shown. The main menu's report
// entries and the screens' print menus share it.
namespace ReportRun {

// A named parameter: a fixed value, or, left invalid, the options property of the same name.
struct Parameter {
    QString name;
    QVariant value;
};
inline Parameter Option(const QString& name) { return {name, QVariant()}; }
inline Parameter Fixed(const QString& name, const QVariant& value) { return {name, value}; }

// The parameter's value: its own, or the options property of its name.
QVariant ValueOf(const Parameter& parameter, const std::shared_ptr<ReportOptions>& options);

// Runs the sequence. options is handed to the dialog and keeps the choices. Answers the
// document shown; none when the dialog was cancelled.
// proceed, when given, is asked after the dialog with its choices: false stops the run.
using Proceed = std::function<bool(const ReportOptions&)>;
std::shared_ptr<ReportDocument> Show(ReportEngine& engine, std::shared_ptr<ReportOptions>& options, long flags,
                                     const QString& report, const QList<Parameter>& parameters,
                                     const QStringList& presets = {}, const Proceed& proceed = {});

// The flags of the BAS or IAS dialog for a reporting setting: start and end date, plus 8192 for
// "monthly", 64 for "quarterly", 16384 for "yearly" (compared exactly), nothing for any other.
long TaxFormFlags(const QString& reporting);

} // namespace ReportRun
