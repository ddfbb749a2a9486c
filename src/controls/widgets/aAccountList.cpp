/*
 * Shows the visible accounts of BAccounts as a tree, ordered by level, start range and account.
 * Only accounts whose data-entry role passes the filter can be chosen. Every account above them is
 * also shown, greyed out, so the tree can reach them. The filter is either a single code or a
 * list, and the one set last is used. m_loading stops AccountChosen from being sent while the code
 * itself changes the selection. Choosing a row sends AccountChosen, activating it sends Closed,
 * and Escape sends ChoiceAbandoned.
 */
#include "controls/widgets/aAccountList.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <functional>

namespace {
// Both values are stored on column 0 of each item: the account code, and whether the row may be
// chosen.
constexpr int AccountRole = Qt::UserRole;
constexpr int ChoosableRole = Qt::UserRole + 1;
} // namespace

aAccountList::aAccountList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("listAccounts");
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(12);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setAllColumnsShowFocus(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_loading) return;
        QTreeWidgetItem* item = currentItem();
        if (item && item->isSelected() && item->data(0, ChoosableRole).toBool()) emit AccountChosen();
    });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Activating a choosable row, by double click or Enter, sends Closed. A greyed ancestor
        // row sends nothing.
        if (item && item->data(0, ChoosableRole).toBool()) emit Closed();
    });
}

QString aAccountList::SelectedAccount() const
{
    QTreeWidgetItem* item = currentItem();
    // The result is empty unless the current row is both selected and choosable.
    if (!item || !item->isSelected() || !item->data(0, ChoosableRole).toBool()) return QString();
    return item->data(0, AccountRole).toString();
}

void aAccountList::setSelectedAccount(const QString& account)
{
    // The row already chosen (by a click on it) stays where it is: moving it would put the second
    // click of a double click on another row.
    if (QTreeWidgetItem* item = currentItem(); item && item->isSelected() && item->data(0, ChoosableRole).toBool() &&
                                                 item->data(0, AccountRole).toString().compare(account, Qt::CaseInsensitive) == 0)
        return;
    // m_loading stays set while the selection is cleared and set again, so none of these steps
    // sends AccountChosen.
    m_loading = true;
    clearSelection();
    setCurrentItem(nullptr);
    QTreeWidgetItemIterator it(this);
    // The first choosable row whose code matches, case ignored, is selected and scrolled into
    // view. When no row matches, nothing stays selected.
    for (; *it; ++it) {
        if ((*it)->data(0, ChoosableRole).toBool() &&
            (*it)->data(0, AccountRole).toString().compare(account, Qt::CaseInsensitive) == 0) {
            setCurrentItem(*it);
            (*it)->setSelected(true);
            scrollToItem(*it, QAbstractItemView::EnsureVisible);
            break;
        }
    }
    m_loading = false;
}

void aAccountList::setAccountFilterCode(const QString& code)
{
    // Only the first character of the code is kept. m_useCode tells FilterCodes which of the two
    // sources to read.
    m_filterCode = code.left(1);
    m_useCode = true;
    Reload();
}

void aAccountList::setAccountFilterList(const QString& list)
{
    m_filterList = list;
    m_useCode = false;
    Reload();
}

QString aAccountList::FilterCodes() const
{
    QString codes;
    const QString source = m_useCode ? m_filterCode : m_filterList;
    // Spaces, commas and semicolons are dropped and the rest is upper-cased, so "a, b;c" gives
    // "ABC". An empty result means there is no filter.
    for (QChar ch : source) {
        if (ch.isSpace() || ch == QLatin1Char(',') || ch == QLatin1Char(';')) continue;
        codes += ch.toUpper();
    }
    return codes;
}

void aAccountList::Reload()
{
    // The choice is read before clear() and restored at the end through setSelectedAccount, which
    // sets m_loading again while it works.
    const QString selected = SelectedAccount();
    m_loading = true;
    clear();

    struct Row {
        QString account, parent, description, role;
    };
    QList<Row> rows;
    QSqlQuery q = Db::exec(env().Connection(),
                           "SELECT Account, ParentAccount, Description, DataEntryRole FROM BAccounts "
                           "WHERE Visible <> 0 ORDER BY Level, StartRange, Account");
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});

    const QString codes = FilterCodes();
    QHash<QString, int> byCode;
    // Codes are keyed in upper case. When two rows share a code, the later row wins.
    for (int i = 0; i < rows.size(); ++i) byCode.insert(rows[i].account.toUpper(), i);

    // The accounts offered and, so they can be reached, every account above them.
    QSet<int> offered, shown;
    for (int i = 0; i < rows.size(); ++i) {
        // With a filter in force, a row is offered only when the first letter of its role is one
        // of the codes. A row with an empty role is never offered.
        if (!codes.isEmpty() && (rows[i].role.isEmpty() || !codes.contains(rows[i].role.left(1).toUpper()))) continue;
        offered.insert(i);
        int at = i;
        QSet<int> seen;
        // The walk climbs from the offered row through its parents, marking each one shown. It
        // stops at a parent code that is not in the rows, or at a row already seen, which also
        // ends a parent loop.
        while (at >= 0 && !seen.contains(at)) {
            seen.insert(at);
            shown.insert(at);
            at = byCode.value(rows[at].parent.toUpper(), -1);
        }
    }

    QHash<int, QTreeWidgetItem*> items;
    // Items are made on demand so that a parent's item exists before its child's. A parent that is
    // not shown, or a row that names itself as its parent, leaves the item at the top level.
    std::function<QTreeWidgetItem*(int)> itemFor = [&](int i) -> QTreeWidgetItem* {
        if (QTreeWidgetItem* existing = items.value(i)) return existing;
        const int parentIndex = byCode.value(rows[i].parent.toUpper(), -1);
        QTreeWidgetItem* parentItem = (parentIndex >= 0 && parentIndex != i && shown.contains(parentIndex))
                                          ? itemFor(parentIndex)
                                          : nullptr;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        items.insert(i, item);
        item->setText(0, rows[i].account);
        item->setText(1, rows[i].description);
        item->setData(0, AccountRole, rows[i].account);
        const bool choosable = offered.contains(i);
        item->setData(0, ChoosableRole, choosable);
        if (!choosable) {
            // An ancestor that is not offered is only enabled, not selectable, and its text is
            // drawn in the disabled colour.
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        return item;
    };
    // The rows are made in query order, so siblings keep the order level, start range and account.
    for (int i = 0; i < rows.size(); ++i)
        if (shown.contains(i)) itemFor(i);

    expandAll();
    m_loading = false;
    if (!selected.isEmpty()) setSelectedAccount(selected);
}

void aAccountList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is taken here and sends ChoiceAbandoned. The tree's own handling of Escape never
        // runs.
        event->accept();
        emit ChoiceAbandoned();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
