#pragma once

#include <QString>
#include <QVariant>

// The choices of the report options dialog. The caller keeps one object and hands it back to the
// next dialog, which starts from these values. Dates are the dialog's text "dd/mm/yyyy".
class ReportOptions {
public:
    QString StartDate;
    QString EndDate;
    long Detail = 0;
    QString Account;
    QString User;
    QString Number;
    bool ShowYTD = false;
    bool ShowPercentage = false;
    long ChartType = 0;
    long Period = 0;

    // The property of that name (case ignored) with its type: text for the dates, Account, User
    // and Number, whole numbers for Detail, ChartType and Period, Booleans for the two Show
    // flags. An unknown name gives an invalid QVariant.
    QVariant property(const QString& name) const;
    static bool hasProperty(const QString& name);
};
