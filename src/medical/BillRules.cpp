#include "medical/BillRules.h"

namespace BillRules {

void SetBillLineTotal(Line& line, const QString& billCode)
{
    if (billCode == QLatin1String(Medicare))
        line.Total = line.Medicare;
    else if (billCode == QLatin1String(Repat))
        line.Total = line.Repat;
    else
        line.Total = line.Fee;
}

void Edit(Line& line, Amount which, double value)
{
    switch (which) {
    case Amount::Fee:
        line.Fee = value;
        line.Gap = line.Fee - line.Medicare;
        break;
    case Amount::Medicare:
        line.Medicare = value;
        line.Gap = line.Fee - line.Medicare;
        break;
    case Amount::Gap:
        line.Gap = value;
        line.Fee = line.Medicare + line.Gap;
        break;
    case Amount::Repat:
        line.Repat = value;
        break;
    }
    SetBillLineTotal(line, line.BillCode);
}

Check CheckLine(const QString& itemCode, const QString& billCode)
{
    Check c;
    if (itemCode.isEmpty()) {
        c.Message += QLatin1String(NoItemCode) + QLatin1Char('\n');
        c.FocusColumn = 0;
    }
    if (billCode.isEmpty()) {
        c.Message += QLatin1String(NoBillCode) + QLatin1Char('\n');
        if (c.FocusColumn < 0) c.FocusColumn = 2;
    }
    return c;
}

Route RouteOf(const Line& line)
{
    Route r;
    const QString code = line.BillCode.toLower();
    if (code == QLatin1String("bb - medicare")) {
        r.ToMedicare = true;
        r.MedicareAmount = line.Total;
    } else if (code == QLatin1String("bb - repat")) {
        r.ToRepat = true;
        r.RepatAmount = line.Total;
    } else if (code == QLatin1String("pp - account") || code == QLatin1String("pp - cash")) {
        r.ToPatient = true;
        r.PatientAmount = line.Total;
    } else if (code == QLatin1String("pp - gap")) {
        r.ToMedicare = r.ToPatient = true;
        r.MedicareAmount = line.Medicare;
        r.PatientAmount = line.Gap;
    }
    r.Posted = r.ToMedicare || r.ToRepat || r.ToPatient;
    return r;
}

} // namespace BillRules
