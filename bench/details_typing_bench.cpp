// Typing a payee into the Details cell of the cashbook's payments grid, on the upgraded layout:
// the cell's editor opened on a payment of the month on view, then 8 keys ("Zed Moto", a payee
// the book does not hold yet, so each key looks through every candidate) sent to the editor as
// the keyboard sends them, each completed by the window's own change handler. On a file of
// 100,000 and one of 1,000,000 rows (the argument), two in three of them payments, to 1 in 20
// distinct payees (5,000 and 50,000). Goal: the keys of one cell ask the data file once.

#include "BenchDataFile.h"
#include "CashbookRows.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/screens/frmTransactions.h"
#include "controls/DataFlexGridCore.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

void writeRows(QSqlDatabase db, qint64 rows)
{
    const qint64 payees = rows / 20;
    CashbookRows::Write(db, rows, [payees](qint64 n) {
        return QStringLiteral("Supplier %1").arg(n * 7919 % payees, 6, 10, QLatin1Char('0'));
    });
}

// The text box of the open cell, which takes the keys.
QLineEdit* openEditor(DataFlexGrid* grid)
{
    for (QLineEdit* edit : grid->findChildren<QLineEdit*>())
        if (edit->isVisible()) return edit;
    qFatal("no open cell");
}

void key(QWidget* to, QChar c)
{
    const auto code = Qt::Key(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
}

void BM_DetailsTyped(benchmark::State& state)
{
    const int rows = int(state.range(0));
    UseBenchFile(rows, [](QSqlDatabase db, int n) { writeRows(db, n); });
    const QDate month = CashbookRows::MonthOf(rows / 2);
    frmTransactions form;
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    form.cboYear->setCurrentIndex(form.cboYear->findData(month.year()));
    form.cboMonth->setCurrentIndex(month.month() - 1);
    QApplication::processEvents();
    DataFlexGrid* grid = form.DeepestGrid();
    const QString typed = QStringLiteral("Zed Moto");
    for (auto _ : state) {
        state.PauseTiming();
        grid->setRow(0);
        grid->setCol(CashbookRowRules::PayCol::Details);
        grid->core().BeginCellEdit();
        QLineEdit* edit = openEditor(grid);
        edit->clear();
        state.ResumeTiming();
        for (const QChar c : typed) key(edit, c);
        state.PauseTiming();
        if (edit->text() != typed) qFatal("the keys did not reach the cell");
        grid->core().EndCellEdit();
        grid->core().Refresh();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DetailsTyped)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    env().setUserName("Bench");
    return RunBenchmarks(argc, argv);
}
