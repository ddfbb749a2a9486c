/*
 * Builds the "BankStatement" report model. It starts from the cashbook's bank reconciliation for
 * the same parameters and, when ImportStatement names a worksheet that exists, adds a section
 * listing that worksheet's lines. The statement row gives the heading's file name and import day.
 * The lines arrive payments first, and a subtotal row closes each kind when the kind changes and
 * once more after the last line. The model's removed list decides which template elements are
 * shown: the worksheet part, the statement detail and the lines table.
 */
#include "bankimport/WorksheetReport.h"

#include "cashbook/CashbookReports.h"
#include "platform/Db.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>

namespace WorksheetReport {

namespace {

using K = Report::Kind;
using S = Report::Style;

// The file's name without its folders ("\" separates them as well as "/").
QString FileName(const QString& path)
{
    // The later of the two separators wins, so "C:\bank/june.csv" gives "june.csv"; with neither
    // found lastIndexOf gives -1 and mid(0) keeps the whole text.
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

ReportModel Build(const ReportParameters& parameters, QSqlDatabase db)
{
    // The cashbook model comes first and is returned as it is whenever no worksheet is found.
    ReportModel model = CashbookReports::BankReconciliation(parameters, db);
    const QVariant number = parameters.value(QStringLiteral("ImportStatement"));
    QSqlQuery statement;
    // With a Null number no query is run, so the statement stays inactive and the check below
    // returns the cashbook model alone.
    if (!vb::IsNull(number))
        statement = Db::exec(db, QStringLiteral("SELECT [Description], [Date] FROM XBankStatements WHERE [Number] = ?"),
                             {number.toLongLong()});
    // The cashbook's statement leaves the worksheet's part out; a worksheet found brings it back.
    if (!statement.isActive() || !statement.next()) return model;
    // Taking the part off the removed list makes the template render it.
    model.removed.removeAll(QString::fromLatin1(Part));
    // A period without cashbook rows leaves the statement out: its column headings would stand alone over the
    // worksheet.
    if (model.isEmpty()) model.removed << QString::fromLatin1(Statement);
    // Both values are copied out before the query is finished, so nothing reads the statement row
    // after this.
    const QString file = FileName(vb::Nz(statement.value(0)).toString());
    const QDate imported = vb::DateFromSql(statement.value(1));
    statement.finish();

    // Seven columns; the untitled last one carries the "Uploaded" mark of each line.
    Report::Section& section = model.addSection(QString::fromLatin1(Section),
                                                {{QStringLiteral("Date"), K::Date},
                                                 {QStringLiteral("Payment Type"), K::Text},
                                                 {QStringLiteral("Reference"), K::Text},
                                                 {QStringLiteral("Details"), K::Text},
                                                 {QStringLiteral("Account"), K::Text},
                                                 {QStringLiteral("Amount"), K::Money},
                                                 {QString(), K::Text}});
    // Payments first, by date as the worksheet lists them; then the receipts in the order imported.
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Payment], [Date], [PaymentType], [PaymentNumber], [Description], [Account], "
                                          "[Amount], [Imported] FROM XBankStatementLines WHERE [StatementNumber] = ? "
                                          "ORDER BY [Payment] DESC, CASE WHEN [Payment] <> 0 THEN [Date] END, [Number]"),
                           {number.toLongLong()});
    // -1 means no kind has started, so the first call of close writes no subtotal.
    int kind = -1; // 1 payments, 0 receipts
    double total = 0;
    // The subtotal row puts its label in the Details column and the kind's summed amount, through
    // Money::Cents, in the Amount column.
    const auto close = [&] {
        if (kind < 0) return;
        section.rows << Report::Row{{QVariant(), QVariant(), QVariant(),
                                     kind ? QStringLiteral("Total payments") : QStringLiteral("Total receipts"), QVariant(),
                                     Money::Cents(total), QVariant()},
                                    S::Subtotal, 0};
    };
    while (q.next()) {
        // Any non-zero Payment counts as a payment, so the flag compares with kind as 1 or 0.
        const int payment = q.value(0).toInt() != 0 ? 1 : 0;
        // The query sorts by Payment descending, so each kind comes in one run: three payments and
        // two receipts give Caption, three lines, Subtotal, Caption, two lines, Subtotal.
        if (payment != kind) {
            close();
            kind = payment;
            total = 0;
            section.rows << Report::Row{{QVariant(), QVariant(), QVariant(), payment ? QStringLiteral("Payments") : QStringLiteral("Receipts"),
                                         QVariant(), QVariant(), QVariant()},
                                        S::Caption, 0};
        }
        const double amount = q.value(6).toDouble();
        total += amount;
        // A Null Imported counts as not uploaded.
        const bool uploaded = !vb::IsNull(q.value(7)) && q.value(7).toInt() != 0;
        section.rows << Report::Row{{vb::DateFromSql(q.value(1)), vb::Nz(q.value(2)), vb::Nz(q.value(3)), vb::Nz(q.value(4)),
                                     vb::Nz(q.value(5)), amount, uploaded ? QStringLiteral("Uploaded") : QString()},
                                    S::Detail, 0};
    }
    // Closes the last kind; with no lines kind is still -1, nothing is added and rows stay empty
    // for the check below.
    close();
    // A worksheet without lines keeps its name and day, without column headings over nothing.
    if (section.rows.isEmpty()) model.removed << QString::fromLatin1(Table);
    // The heading is filled even without lines, so the worksheet's file name and import day still
    // show.
    model.setField(QString::fromLatin1(Heading),
                   QStringLiteral("Worksheet %1, imported %2").arg(file, vb::FormatDate(imported, QStringLiteral("d mmmm yyyy"))));
    return model;
}

} // namespace WorksheetReport
