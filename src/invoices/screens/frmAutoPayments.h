#pragma once

#include "controls/widgets/ConfirmPopup.h"
#include "invoices/ScheduledPayments.h"

#include <QHash>
#include <QList>

class QEventLoop;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// "Scheduled payments": the instalments and loan repayments that have fallen due, each ticked,
// for the user to choose which to post now. Made anew for one start-up, filled with AddLine and
// shown modally through Ask; only "Con&firm" hands the ticked lines over (Ticked); "&Cancel",
// another window taking the activation and the close box post nothing. A click on a column
// heading sorts by its text (the amount by its hidden zero-padded text), a second click reverses.
class frmAutoPayments : public ConfirmPopup {
    Q_OBJECT
public:
    explicit frmAutoPayments(QWidget* parent = nullptr);

    // The start-up's "ProcessDueScheduledPayments": the lines due today on the environment's
    // connection; none shows nothing; otherwise the dialog, and after a confirmation the ticked
    // lines are posted one by one (a failure stops the run and is raised, naming the line).
    static void ProcessDueScheduledPayments();

    // Adds a line, ticked, keyed "<Type>:<LineNumber>".
    QTreeWidgetItem* AddLine(const ScheduledPayments::DueLine& line);
    // Shows the dialog modally until it hides; true when it was confirmed.
    bool Ask();
    // The lines ticked at the confirmation, in the order shown.
    QList<ScheduledPayments::DueLine> Ticked() const { return m_ticked; }

    void Lines_ColumnClick(int column);

    QLabel* LabelResult = nullptr;
    QTreeWidget* Lines = nullptr;
    QWidget* Buttons = nullptr;

protected:
    void Reset() override {}
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutColumns();
    QList<ScheduledPayments::DueLine> tickedLines() const;

    QHash<QString, ScheduledPayments::DueLine> m_lines;
    QList<ScheduledPayments::DueLine> m_ticked;
    bool m_confirmed = false;
    QEventLoop* m_loop = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
