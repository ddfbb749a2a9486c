/*
 * Builds the model for the "Loan" report. It converts the "number" parameter to a loan number and
 * looks up that loan's description. When the loan is found, it adds a detail section with one row
 * per stored line, in LoanStore::Lines order, and a closing total row.
 */
#include "documents/LoanReports.h"

#include "documents/LoanStore.h"
#include "platform/Db.h"
#include "platform/Vb.h"

namespace LoanReports {

ReportModel Loan::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    using K = Report::Kind;
    // The parameter arrives as text. vb::Val converts it, and the cast to qint64 drops any
    // fraction.
    const qint64 number = qint64(vb::Val(parameters.text(QStringLiteral("number"))));
    ReportModel model;
    model.title = QStringLiteral("Loan Repayment Schedule");
    const QVariant name = Db::scalar(db, QStringLiteral("SELECT Description FROM CLoanSchedules WHERE [Number] = ?"), {number});
    // When the lookup yields no value, the model goes back with its title only: no LoanName field
    // and no section.
    if (!name.isValid()) return model;
    model.setField(QStringLiteral("LoanName"), vb::Nz(name).toString());

    Report::Section& detail = model.addSection(QStringLiteral("Detail"), {{QStringLiteral("Date"), K::Date},
                                                                          {QStringLiteral("Principal Repaid"), K::Money},
                                                                          {QStringLiteral("Interest Repaid"), K::Money},
                                                                          {QStringLiteral("Total Repaid"), K::Money},
                                                                          {QStringLiteral("Balance"), K::Money}});
    double principal = 0, interest = 0, total = 0;
    // Residual lines are included, so their principal counts in the totals.
    for (const LoanStore::StoredLine& l : LoanStore::Lines(db, number)) {
        detail.rows.append({{l.date, l.principal, l.interest, l.total, l.balance}});
        // Loan lines are stored unrounded: the totals add the amounts as stored.
        principal += l.principal;
        interest += l.interest;
        total += l.total;
    }
    // The Balance cell of the total row is left empty, because adding up balances means nothing.
    // The row carries the Total style.
    detail.rows.append({{QStringLiteral("Total"), principal, interest, total, QVariant()}, Report::Style::Total});
    return model;
}

} // namespace LoanReports
