#pragma once

#include "cashbook/SimilarRows.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// The upload of a worksheet's ticked lines into the cashbook. Each line is first compared with
// the cashbook: rows of the same kind whose amount and date lie within the ranges of the settings
// "SimilarAmountRange" and "SimilarDateRange" (SimilarRows::ForLine) are put to the user, who
// skips the line or lets it through. A line let through becomes a reconciled, automatic top-level
// cashbook row with its audit row, and the line is marked imported; the three writes stand or fall
// together (a failing line is counted failed and stays ticked; the audit rows of a transaction are
// written together before it commits, and if they or the commit fail, every line of it fails).
// The rows' numbers are taken from the counter a block at a time. Each line is read again inside its
// savepoint, so a line another user has uploaded (or unticked) meanwhile is left out, never doubled. The writes are committed before
// every question and at the end, so no question waits inside a transaction. Every line let through
// also teaches the association of its description with its account, even when its row failed.
namespace BankUpload {

// A ticked line of the worksheet.
struct Line {
    qint64 Number = 0;
    QDate Date, ReconciledDate;
    bool Payment = false;
    QString PaymentType, PaymentNumber, Description, Account;
    double Amount = 0;
};

// A cashbook row that looks like the line.
using SimilarRow = SimilarRows::Row;

// The ranges of the settings (read by the leading-number rule; missing: 0).
struct Ranges {
    double Amount = 0;
    int Days = 0;
};
Ranges ReadRanges(QSqlDatabase db);

struct Counts {
    int Uploaded = 0, Skipped = 0, Failed = 0;
    int AlreadyUploaded = 0; // lines another user uploaded while this upload ran (left out, never asked about)
    QStringList Failures; // for each failed line, the line and why (FailureText)
};

// A failed line named by its date, amount and description, and the reason (which names the
// field a too-long text was meant for).
QString FailureText(const Line& line, const QString& reason);

// Asked for a line with similar rows; true skips the line.
using DuplicateQuestion = std::function<bool(const Line& line, const QList<SimilarRow>& similar)>;

// The ticked lines of the worksheet, in the order they were imported.
QList<Line> TickedLines(QSqlDatabase db, qint64 statement);
// Uploads the ticked lines; the ranges are read again for every line.
Counts Upload(QSqlDatabase db, qint64 statement, const QString& user, const DuplicateQuestion& isDuplicate);

// The closing message.
QString Summary(const Counts& counts);
inline constexpr char Warning[] =
    "Are you sure you want to upload all selected records into the main transactions area?\r\n\r\nIf you are using the "
    "automated classification system please acknowledge that you have checked and changed any of the classifications "
    "that may be incorrect before uploading into the main program. If not please select 'No' and verify and correct any "
    "incorrect classifications first.";

} // namespace BankUpload
