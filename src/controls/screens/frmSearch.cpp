/*
 * Runs the record search window: the chosen record type sets the result columns and the fields to
 * search by, and each change of the keyword text, Enter or Go builds a statement through
 * SearchQuery and runs it into SearchResultModel. The model keeps the query open and hands rows to
 * the table view a page at a time as it scrolls. Display turns the current row into a SearchHit,
 * finds or creates the owning screen through the window registry and asks it to show the record;
 * the window closes only when that screen accepts it. Every close goes through CloseSearch, which
 * emits Cancelled first.
 */
#include "controls/screens/frmSearch.h"

#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/widgets/HelpWindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

// The results: the rows of the search statement, read a page at a time as the view scrolls.
class SearchResultModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows read per step: the first page on a search, then one more each time the view scrolls to
    // the end. With 450 matching rows the reads are 200, 200 and 50, and the short last read ends
    // the fetching.
    static constexpr int PageRows = 200;

    // A new record type drops the rows and the open query, so old rows never show under other
    // columns; nothing runs until the next search.
    void setColumns(const QList<ColumnDef>& columns)
    {
        beginResetModel();
        m_columns = columns;
        m_rows.clear();
        m_query = QSqlQuery();
        m_more = false;
        endResetModel();
    }

    // Runs the statement and reads its first page. Raises DbError.
    void populate(const SearchQuery::Statement& s)
    {
        // The statement runs before the reset, so a DbError leaves the previous results and query
        // on show.
        QSqlQuery q = Db::exec(env().Connection(), s.sql, s.values);
        beginResetModel();
        m_query = std::move(q);
        m_rows.clear();
        m_fieldIndex.clear();
        const QSqlRecord record = m_query.record();
        // Field names are kept in lower case so value() finds a field whatever case the caller or
        // the database uses.
        for (int i = 0; i < record.count(); ++i) m_fieldIndex.insert(record.fieldName(i).toLower(), i);
        // Set before the first read; readRows clears it at once when the first page is already
        // short.
        m_more = true;
        // With no first row given, the rows are appended inside this reset, without insert
        // notices.
        readRows(PageRows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }

    // The view asks for more only while the query may still hold rows.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_more; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !m_more) return;
        // Passing the current row count as first makes readRows announce the new rows with insert
        // notices.
        readRows(PageRows, int(m_rows.size()));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size()) return {};
        const ColumnDef& c = m_columns[index.column()];
        // The cell's text is the row's value for the column's field, formatted by
        // SearchQuery::Display for that column.
        if (role == Qt::DisplayRole) return SearchQuery::Display(c, value(index.row(), c.Field));
        if (role == Qt::TextAlignmentRole) {
            const int h = c.Align == ColumnAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
            return int(h | Qt::AlignVCenter);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns[section].Caption;
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole && section < m_columns.size())
            return int((m_columns[section].Align == ColumnAlign::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Looks a field up by name regardless of case; an unknown field or a row outside those read so
    // far gives a null QVariant.
    QVariant value(int row, const QString& field) const
    {
        if (row < 0 || row >= m_rows.size()) return {};
        const int at = m_fieldIndex.value(field.toLower(), -1);
        return at < 0 ? QVariant() : m_rows[row].value(at);
    }

    const QList<ColumnDef>& columns() const { return m_columns; }

private:
    void readRows(int count, int first = -1)
    {
        // start is used only for the insert notice; with first below 0 the rows are appended
        // during a reset instead.
        const int start = first < 0 ? int(m_rows.size()) : first;
        QList<QVariantList> fresh;
        const int fields = m_query.record().count();
        // Stops at count rows or at the end of the result, whichever comes first.
        while (fresh.size() < count && m_query.next()) {
            QVariantList row;
            row.reserve(fields);
            for (int i = 0; i < fields; ++i) row << m_query.value(i);
            fresh << row;
        }
        // A short read means the result is exhausted: fetching stops and finish releases the
        // query's result. With exactly 400 rows the second read is full, so a third read returns
        // none, ends the fetching and inserts nothing.
        if (fresh.size() < count) {
            m_more = false;
            m_query.finish();
        }
        if (first >= 0 && !fresh.isEmpty()) {
            beginInsertRows({}, start, start + int(fresh.size()) - 1);
            m_rows << fresh;
            endInsertRows();
        } else {
            m_rows << fresh;
        }
    }

    QList<ColumnDef> m_columns;
    QList<QVariantList> m_rows;
    QHash<QString, int> m_fieldIndex;
    QSqlQuery m_query;
    bool m_more = false;
};

namespace {
// Converts a size in twips to pixels at 15 twips a pixel, so 7485 twips become 499 pixels.
int twips(int value) { return int(std::lround(value / 15.0)); } // at 96 dots to the inch
} // namespace

void frmSearch::RegisterScreen(const QString& name, ScreenCreator create)
{
    WindowRegistry::instance().registerScreen(name, std::move(create));
}

QString frmSearch::ScreenNameFor(SearchQuery::Type type)
{
    // Payments and receipts share one screen, as do debtor and creditor invoices; any other type
    // gives an empty name.
    switch (type) {
    case SearchQuery::Payment:
    case SearchQuery::Receipt: return QStringLiteral("frmTransactions");
    case SearchQuery::DebtorInvoice:
    case SearchQuery::CreditorInvoice: return QStringLiteral("frmInvoices");
    case SearchQuery::PurchaseOrder: return QStringLiteral("frmPurchaseOrders");
    case SearchQuery::Appointment: return QStringLiteral("frmTimesheet");
    default: return QString();
    }
}

// m_today starts as the day the window is made; setToday replaces it before a search.
frmSearch::frmSearch(QWidget* parent) : QDialog(parent), m_today(QDate::currentDate())
{
    HelpWindow::AddHelpKey(this, QStringLiteral("searching.html"));
    setObjectName("frmSearch");
    setWindowTitle(QStringLiteral("Search"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xE0, 0xC0));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* lblCriteria = new QLabel(QStringLiteral("Enter search criteria"), this);
    cboTable = new QComboBox(this);
    cboTable->setObjectName("cboTable");
    auto* lblBy = new QLabel(QStringLiteral("search by"), this);
    cboField = new QComboBox(this);
    cboField->setObjectName("cboField");
    auto* lblKeywords = new QLabel(QStringLiteral("Enter keywords"), this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName("txtSearch");
    cmdSearch = new QPushButton(QStringLiteral("Go"), this);
    cmdSearch->setObjectName("cmdSearch");
    auto* lblResults = new QLabel(QStringLiteral("Search results:"), this);
    dgLines = new QTableView(this);
    dgLines->setObjectName("dgLines");
    // The results are drawn in the grid font, as the data-entry grids are.
    dgLines->setProperty("Tag", QStringLiteral("GridFont"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
    cmdDisplay->setObjectName("cmdDisplay");
    // No button is a default one, so Enter in the keyword box runs the search through
    // returnPressed instead of pressing Cancel or Display.
    for (QPushButton* b : {cmdSearch, cmdCancel, cmdDisplay}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    m_model = new SearchResultModel(this);
    dgLines->setModel(m_model);
    dgLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgLines->setSelectionMode(QAbstractItemView::SingleSelection);
    dgLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgLines->setAlternatingRowColors(true);
    dgLines->verticalHeader()->setVisible(true);
    dgLines->verticalHeader()->setFixedWidth(14);
    dgLines->horizontalHeader()->setHighlightSections(false);
    dgLines->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport's resizes refit the columns, and the keyword box's focus-in selects its text
    // (eventFilter).
    dgLines->viewport()->installEventFilter(this);
    txtSearch->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(lblCriteria, 0, 0);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(cboTable, 3);
    row1->addWidget(lblBy);
    row1->addWidget(cboField, 2);
    grid->addLayout(row1, 0, 1);
    grid->addWidget(lblKeywords, 1, 0);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(txtSearch, 1);
    row2->addWidget(cmdSearch);
    grid->addLayout(row2, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDisplay);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 10, 10, 10);
    main->setSpacing(6);
    main->addLayout(grid);
    main->addSpacing(4);
    main->addWidget(lblResults);
    main->addWidget(dgLines, 1);
    main->addLayout(buttons);

    connect(cboTable, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cboTable_Click(); });
    connect(cboField, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cboField_Click(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(txtSearch, &QLineEdit::returnPressed, this, [this] { cmdSearch_Click(); });
    // Results follow the typing: each change to a non-empty text searches again, while clearing
    // the box leaves the last results listed.
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) cmdSearch_Click();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CloseSearch(); });
    connect(cmdDisplay, &QPushButton::clicked, this, [this] { cmdDisplay_Click(); });
    connect(dgLines, &QTableView::doubleClicked, this, [this](const QModelIndex&) { cmdDisplay_Click(); });

    ApplyFontSettings(this);
    dgLines->verticalHeader()->setDefaultSectionSize(dgLines->fontMetrics().height() + 6);
    // The designed 7485 by 4785 twips (499 by 319 pixels) grows to the layout's size hint when the
    // fonts need more, then stays fixed.
    const QSize designed(twips(7485), twips(4785));
    setFixedSize(designed.expandedTo(sizeHint()));
    // Centred on the parent's window.
    if (parent) move(parent->window()->frameGeometry().center() - rect().center());
}

frmSearch::~frmSearch() = default;

void frmSearch::Add(const QString& type)
{
    cboTable->addItem(SearchQuery::ProperCase(type));
    // Only while no type is selected yet is the new entry chosen, so the first type added fills
    // the columns and fields at once and later ones are only listed.
    if (m_type == SearchQuery::Unknown) {
        cboTable->setCurrentIndex(0);
        cboTable_Click();
    }
}

SearchQuery::Type frmSearch::CurrentType() const { return m_type; }
QString frmSearch::CurrentField() const { return cboField->currentText(); }

void frmSearch::cboTable_Click()
{
    const SearchQuery::Type type = SearchQuery::TypeOf(cboTable->currentText());
    // A name SearchQuery does not know leaves the previous type, columns and fields in place.
    if (type == SearchQuery::Unknown) return;
    m_type = type;
    // Changing the type also clears the results, since setColumns drops the rows.
    m_model->setColumns(SearchQuery::Columns(type));
    layoutColumns();
    cboField->clear();
    cboField->addItems(SearchQuery::Fields(type));
    cboField->setCurrentIndex(0);
}

// Clears the keywords for the new field; the empty text runs no search, so the last results stay
// until typing starts.
void frmSearch::cboField_Click() { txtSearch->clear(); }

// Each column's Width is a share of the viewport's width, and zero or less hides the column. With
// 400 pixels and widths 0.3, 0.5 and 0 the columns get 120 and 200 and the third is hidden; the 80
// left over go to the second, the last visible one, so the columns always fill the view.
void frmSearch::layoutColumns()
{
    const QList<ColumnDef>& columns = m_model->columns();
    const int usable = dgLines->viewport()->width();
    int used = 0;
    int last = -1;
    for (int i = 0; i < columns.size(); ++i) {
        const bool hidden = columns[i].Width <= 0;
        dgLines->setColumnHidden(i, hidden);
        if (hidden) continue;
        const int w = int(columns[i].Width * usable);
        dgLines->setColumnWidth(i, w);
        used += w;
        last = i;
    }
    if (last >= 0 && used < usable) dgLines->setColumnWidth(last, dgLines->columnWidth(last) + usable - used);
}

void frmSearch::cmdSearch_Click()
{
    // Focus returns to the keyword box so typing can go on after Go is clicked.
    txtSearch->setFocus();
    const QString text = txtSearch->text();
    if (text.isEmpty()) return;
    const SearchQuery::Statement s = SearchQuery::Build(m_type, cboField->currentText(), text, m_today);
    // A statement SearchQuery cannot build leaves the last results as they are.
    if (s.sql.isEmpty()) return;
    try {
        m_model->populate(s);
    } catch (const DbError& e) {
        prompt().msgBox(this, QStringLiteral("The search could not be run.\n\n") + e.description(), MsgBox::Exclamation,
                        QStringLiteral("Search"));
        return;
    }
    layoutColumns();
    // The first result becomes current, so Display works at once.
    if (m_model->rowCount() > 0) setCurrentRow(0);
}

int frmSearch::ResultRows() const { return m_model->rowCount(); }

QVariant frmSearch::ResultValue(int row, const QString& field) const { return m_model->value(row, field); }

QString frmSearch::ResultText(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

int frmSearch::CurrentRow() const
{
    const QModelIndex current = dgLines->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmSearch::setCurrentRow(int row)
{
    // A row outside those read clears the current cell, and with it any row to display.
    if (row < 0 || row >= m_model->rowCount()) {
        dgLines->setCurrentIndex({});
        return;
    }
    // The current cell must lie in a visible column, so the first column not hidden is used.
    int column = 0;
    while (column < m_model->columnCount() && dgLines->isColumnHidden(column)) ++column;
    dgLines->setCurrentIndex(m_model->index(row, column));
    dgLines->selectRow(row);
}

std::optional<SearchHit> frmSearch::currentHit() const
{
    // A hit needs a current row; its Number and Date fields are read from it by name.
    const int row = CurrentRow();
    if (row < 0) return std::nullopt;
    SearchHit hit;
    hit.type = m_type;
    hit.number = m_model->value(row, "Number").toLongLong();
    hit.date = vb::DateFromSql(m_model->value(row, "Date"));
    // Only appointments carry a slot, and only invoices and orders a ledger; other types leave
    // these at their defaults.
    if (m_type == SearchQuery::Appointment) hit.lineNumber = m_model->value(row, "LineNumber").toLongLong();
    if (m_type == SearchQuery::DebtorInvoice) hit.ledger = InvoiceLedger::Ledger::Debtors;
    if (m_type == SearchQuery::CreditorInvoice || m_type == SearchQuery::PurchaseOrder)
        hit.ledger = InvoiceLedger::Ledger::Creditors;
    return hit;
}

void frmSearch::cmdDisplay_Click()
{
    // Every way out below restores the wait cursor before its message or return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* screen = nullptr;
    const std::optional<SearchHit> hit = currentHit();
    // With no current row there is no hit: the window just closes with no screen displayed.
    if (hit) {
        const QString name = ScreenNameFor(m_type);
        // An open screen of that name is reused; the registered creator makes one only when none
        // is open.
        screen = WindowRegistry::instance().find(name);
        if (!screen) screen = WindowRegistry::instance().create(name);
        if (!screen) {
            QApplication::restoreOverrideCursor();
            prompt().msgBox(this, QStringLiteral("The screen that shows this record is not available."), MsgBox::Information,
                            QStringLiteral("Search"));
            return;
        }
        auto* shows = As<ISearchHitScreen>(screen);
        if (!shows) {
            QApplication::restoreOverrideCursor();
            prompt().msgBox(this, QStringLiteral("The screen that shows this record cannot open it."), MsgBox::Information,
                            QStringLiteral("Search"));
            return;
        }
        if (!shows->ShowSearchHit(*hit)) {
            // The screen could not find the record: it stays where it stopped and the search
            // stays open.
            QApplication::restoreOverrideCursor();
            return;
        }
    }
    QApplication::restoreOverrideCursor();
    // accept ends the dialog before the screen is shown and raised in front of the other windows.
    m_displayed = screen;
    accept();
    if (screen) {
        screen->show();
        screen->raise();
        screen->activateWindow();
    }
}

void frmSearch::CloseSearch()
{
    // Cancelled goes out before the window hides, whether Cancel, Esc or the close button ended
    // it.
    emit Cancelled();
    // Hides the window; a modal exec() of the caller returns.
    QDialog::reject();
}

// Esc and the title bar's close end in reject; routing it through CloseSearch emits Cancelled on
// every close, and CloseSearch calls the base reject, so this does not recurse.
void frmSearch::reject() { CloseSearch(); }

void frmSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Columns are fitted again now that the viewport has its shown width.
    layoutColumns();
    // The focus is set one event-loop turn later, so it follows the focus changes of showing the
    // window.
    QTimer::singleShot(0, txtSearch, [this] { txtSearch->setFocus(); });
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dgLines->viewport() && event->type() == QEvent::Resize) layoutColumns();
    if (watched == txtSearch && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtSearch, [this] { txtSearch->selectAll(); });
    // Events always go on to their targets.
    return QDialog::eventFilter(watched, event);
}
