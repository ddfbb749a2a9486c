/*
 * Exposes the dialog's choices by name, ignoring case, each as a QVariant of a fixed type.
 */
#include "platform/ReportOptions.h"

QVariant ReportOptions::property(const QString& name) const
{
    const QString key = name.toLower();
    if (key == u"startdate") return StartDate;
    if (key == u"enddate") return EndDate;
    // The long fields are narrowed to qint32, so the variant holds a 32-bit integer whatever the
    // size of long.
    if (key == u"detail") return QVariant::fromValue<qint32>(qint32(Detail));
    if (key == u"account") return Account;
    if (key == u"user") return User;
    if (key == u"number") return Number;
    if (key == u"showytd") return ShowYTD;
    if (key == u"showpercentage") return ShowPercentage;
    if (key == u"charttype") return QVariant::fromValue<qint32>(qint32(ChartType));
    if (key == u"period") return QVariant::fromValue<qint32>(qint32(Period));
    return QVariant();
}

bool ReportOptions::hasProperty(const QString& name)
{
    // Works on a default object because every known name gives a valid variant even at its default
    // value, including the empty texts.
    return ReportOptions().property(name).isValid();
}
