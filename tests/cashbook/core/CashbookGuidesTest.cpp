/*
 * Checks the step-by-step guides of the frmTransactions form. A new data file holds four named
 * guides, and each guide's steps run from 1 to its step count with no video. Then all guide and
 * step rows are deleted, and the revision's two History scripts are run twice, in Sequence order.
 * The result must match the first dump line for line, so the scripts restore the rows and a rerun
 * adds no duplicates.
 */
#include "DataFileFixture.h"

#include "platform/Db.h"

#include <QSqlRecord>

// The cashbook's step-by-step guides: a new file holds them, and the upgrade brings an older
// file the same rows.
class CashbookGuidesTest : public DataFileFixture {
protected:
    QStringList dump()
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT w.FormName, w.Name, w.Description, s.step, s.Body, COALESCE(s.Video, '<none>') "
                                     "FROM UWizards AS w LEFT JOIN UWizardSteps AS s ON s.Name = w.Name "
                                     "WHERE w.FormName = 'frmTransactions' ORDER BY w.Name, s.step");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    }
};

TEST_F(CashbookGuidesTest, ANewFileHoldsTheCashbooksGuidesAndTheUpgradeBringsTheSame)
{
    const QStringList seeded = dump();
    QStringList names;
    // Per guide: step count, lowest step and highest step. A lowest step of 1 and a highest step
    // equal to the count is the "no gap" check.
    QSqlQuery q = Db::exec(db(), "SELECT Name, COUNT(*), MIN(step), MAX(step) FROM UWizardSteps "
                                 "WHERE Name IN (SELECT Name FROM UWizards WHERE FormName = 'frmTransactions') GROUP BY Name ORDER BY Name");
    while (q.next()) {
        names << q.value(0).toString();
        EXPECT_EQ(q.value(2).toInt(), 1) << q.value(0).toString().toStdString();
        EXPECT_EQ(q.value(3).toInt(), q.value(1).toInt()) << q.value(0).toString().toStdString(); // no gap
    }
    EXPECT_EQ(names, QStringList({"Entering a payment", "Entering a receipt", "Reconciling a row", "Splitting a transaction"}));
    for (const QString& row : seeded) EXPECT_TRUE(row.endsWith("|<none>")) << row.toStdString(); // no video

    // A file without them gets them from the upgrade scripts, once.
    Db::exec(db(), "DELETE FROM UWizardSteps");
    Db::exec(db(), "DELETE FROM UWizards");
    QStringList scripts;
    // The scripts come from the separate history connection; exactly two are expected.
    QSqlQuery h = Db::exec(env().HistoryConnection(), "SELECT Script FROM History WHERE VersionRevision = 104 ORDER BY Sequence");
    while (h.next()) scripts << h.value(0).toString();
    ASSERT_EQ(scripts.size(), 2);
    // The second pass must leave the rows as the first pass did, so running the upgrade again adds
    // nothing.
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& s : scripts) Db::exec(db(), s);
    EXPECT_EQ(dump(), seeded);
}
