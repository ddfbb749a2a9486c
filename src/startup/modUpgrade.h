#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class IProgress;

// The data file upgrade: brings the current data file's table layout up to the newest revision
// of the history store, running every newer statement in one transaction.
namespace modUpgrade {

// Runs the upgrade scripts the current data file still needs. progress (may be null) receives
// the step texts and fractions. quiet: ask nothing and report nothing but a failure. Returns
// true when the file needed nothing or was upgraded; false when the user refused, the stored
// revision is unusable or the upgrade failed (the file is then left as it was).
bool UpgradeDataFile(IProgress* progress, bool quiet);

// The upgrade closes the data file through modMain::RunCloseDatabase, shows the busy pointer
// through the prompt and names its copy after the services' clock.

// The name (without folder and extension) of the copy taken before an upgrade at that time:
// the data file's name followed by "_yyyymmdd_hhnn_ss".
QString CopyName(const QString& dataFile, const QDateTime& at);

} // namespace modUpgrade
