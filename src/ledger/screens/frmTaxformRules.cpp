/*
 * Edits the BAS form's rows of BTaxFormRules in two grids: rows whose Formula is the account-list
 * marker go to dgAccounts, the rest to dgFormula. Choosing the Accounts column of a rule opens the
 * SelectAccounts panel, whose left list holds the accounts derived from the rule and the chart and
 * whose right list holds the rule's UserExceptions; the arrow buttons move one entry at a time.
 * Save commits the grid, writes the right list into UserExceptions at the bookmark taken when the
 * panel opened, and repopulates. Both grids share ValidateRow, and Add New and Delete commit both
 * grids first.
 */
#include "ledger/screens/frmTaxformRules.h"

#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "ledger/TaxFormRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/widgets/HelpWindow.h"

#include <QKeySequence>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// Every query is limited to this FormCode, and ValidateRow writes it into a row whose FormCode is
// empty.
const QString kBas = QStringLiteral("BAS");
// Shown in the Accounts column, which is bound to no field, so Current and AfterInsert write it
// in.
const QString kClickToAdjust = QStringLiteral("(click to adjust)");

// Column indices matter to the handlers: 2 is the unbound Accounts drop-down, 3 the hidden Formula
// (width 0, skipped by focus) and 4 the hidden UserExceptions.
const QList<ColumnDef> kAccountColumns = {
    {.Caption = "Field", .Field = "FieldCode", .Width = 0.15, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Description", .Field = "Description", .Width = 0.55, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Accounts", .Field = "", .Style = ColumnStyle::DropDown, .Width = 0.30, .Align = ColumnAlign::Left},
    {.Caption = "Formula", .Field = "Formula", .Width = 0, .Align = ColumnAlign::General, .SkipFocus = true,
     .Updateable = true},
    {.Caption = "", .Field = "UserExceptions", .Width = 0, .Align = ColumnAlign::General, .SkipFocus = true,
     .Updateable = true},
};

// Here Formula is column 2, which is why BeforeColUpdate and ValidateRow use 2 for this grid.
const QList<ColumnDef> kFormulaColumns = {
    {.Caption = "Total Field", .Field = "FieldCode", .Width = 0.15, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Description", .Field = "Description", .Width = 0.55, .Align = ColumnAlign::Left, .Updateable = true},
    {.Caption = "Formula", .Field = "Formula", .Width = 0.30, .Align = ColumnAlign::Left, .Updateable = true},
};

// Both panel lists share this flat two-column, single-selection layout; the account key that Save
// reads lives in column 0's UserRole data.
QTreeWidget* accountListView(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Account"), QStringLiteral("Description")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(260, 240);
    return list;
}

// Text is the last test, so a value like 0 counts as filled because its text is "0".
bool isEmptyValue(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

} // namespace

frmTaxformRules::frmTaxformRules(QWidget* parent)
    : RecordScreen(QStringLiteral("frmTaxformRules"), QStringLiteral("BAS and IAS account selection"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("bas.html"), QStringLiteral("rules"));
    resize(720, 620);
    dgAccounts[0] = addGrid(QStringLiteral("dgAccounts_0"));
    dgFormula[0] = addGrid(QStringLiteral("dgFormula_0"));
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New"), [this] { cmdAddNew_Click(); });
    cmdDelete = addButton(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), [this] { cmdDelete_Click(); });

    SelectAccounts = addPanel(QStringLiteral("SelectAccounts"));
    // The {0} text is a placeholder only: OpenPanel replaces the whole label with the rule's field
    // code.
    Label[1] = new QLabel(QStringLiteral("Adjust account selection for field {0}:"), SelectAccounts);
    Label[1]->setObjectName(QStringLiteral("Label_1"));
    QFont bold = Label[1]->font();
    bold.setBold(true);
    Label[1]->setFont(bold);
    Label[0] = new QLabel(QStringLiteral("These accounts will appear on the BAS as part of this field"), SelectAccounts);
    Label[0]->setObjectName(QStringLiteral("Label_0"));
    Label[2] = new QLabel(QStringLiteral("These accounts will NOT appear on the BAS as part of this field"), SelectAccounts);
    Label[2]->setObjectName(QStringLiteral("Label_2"));
    for (QLabel* l : {Label[0], Label[2]}) l->setWordWrap(true);
    AccountList = accountListView(SelectAccounts, QStringLiteral("AccountList"));
    ExceptList = accountListView(SelectAccounts, QStringLiteral("ExceptList"));
    SelectOne = Kit::button(SelectAccounts, QStringLiteral("SelectOne"), QStringLiteral(">"));
    DeselectOne = Kit::button(SelectAccounts, QStringLiteral("DeselectOne"), QStringLiteral("<"));
    SelectOK = Kit::button(SelectAccounts, QStringLiteral("SelectOK"), QStringLiteral("&Save"));
    for (QPushButton* b : {SelectOne, DeselectOne}) b->setFixedWidth(36);
    // Arrows carry no letter for an access key: they are reached by Alt and the arrow's direction.
    Kit::reachByShortcut(SelectOne, QStringLiteral("Leave the chosen account off the BAS"), QKeySequence(Qt::ALT | Qt::Key_Right));
    Kit::reachByShortcut(DeselectOne, QStringLiteral("Put the chosen account back on the BAS"), QKeySequence(Qt::ALT | Qt::Key_Left));
    // Stretch in rows 0 and 3 keeps the two arrows together in the vertical middle between the
    // lists.
    auto* arrows = new QWidget(SelectAccounts);
    auto* arrowLayout = new QGridLayout(arrows);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->setRowStretch(0, 1);
    arrowLayout->addWidget(SelectOne, 1, 0);
    arrowLayout->addWidget(DeselectOne, 2, 0);
    arrowLayout->setRowStretch(3, 1);
    // Row 0 is the title across all three columns, row 1 the captions over the two lists, row 2
    // the lists with the arrows between them, and row 3 Save under the right list.
    auto* grid = new QGridLayout(SelectAccounts);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(Label[1], 0, 0, 1, 3);
    grid->addWidget(Label[0], 1, 0);
    grid->addWidget(Label[2], 1, 2);
    grid->addWidget(AccountList, 2, 0);
    grid->addWidget(arrows, 2, 1);
    grid->addWidget(ExceptList, 2, 2);
    grid->addWidget(SelectOK, 3, 2, Qt::AlignRight);
    SelectAccounts->resize(640, 380);

    connect(SelectOne, &QPushButton::clicked, this, [this] { guarded([this] { SelectOne_Click(); }); });
    connect(DeselectOne, &QPushButton::clicked, this, [this] { guarded([this] { DeselectOne_Click(); }); });
    connect(SelectOK, &QPushButton::clicked, this, [this] { guarded([this] { SelectOK_Click(); }); });
    // The filter enables only the arrow that moves entries out of the list that gets focus.
    AccountList->installEventFilter(this);
    ExceptList->installEventFilter(this);

    Form_Load();
}

frmTaxformRules::~frmTaxformRules()
{
    dgAccounts[0]->setRecordset(nullptr);
    dgFormula[0]->setRecordset(nullptr);
}

void frmTaxformRules::Form_Load()
{
    ApplyFontSettings(this);
    // GetPicker may give no picker; the tag is set only when one exists.
    Picker = GetPicker();
    if (Picker) Picker->setTag(QStringLiteral("init"));

    // The two queries split the BAS rows by this marker: the account grid takes rows equal to it,
    // the formula grid the others, and the IS NULL test is needed because Formula <> ? is not true
    // for a null Formula.
    const QString marker = QString::fromLatin1(TaxFormRules::AccountListFormula);
    m_rsAccounts = std::make_unique<Recordset>();
    guarded([&] {
        m_rsAccounts->Open(env().Connection(),
                           QStringLiteral("SELECT * FROM BTaxFormRules WHERE FormCode = ? AND Formula = ? "
                                          "ORDER BY substr(FieldCode, 1, 1), val(substr(FieldCode, 2))"),
                           {kBas, marker});
    });
    m_rsFormula = std::make_unique<Recordset>();
    guarded([&] {
        m_rsFormula->Open(env().Connection(),
                          QStringLiteral("SELECT * FROM BTaxFormRules WHERE FormCode = ? "
                                         "AND (Formula IS NULL OR Formula <> ?)"),
                          {kBas, marker});
    });

    DataFlexGrid* accounts = dgAccounts[0];
    DataFlexGridEvents& a = accounts->events();
    // Each time a row becomes current the unbound column is refilled with the prompt text.
    a.Current = [accounts](Recordset&, QString&, quint32&, QString&) { accounts->setColumnValue(2, kClickToAdjust); };
    // A new row gets the marker in the hidden Formula column, so it passes the Formula check and
    // loads back into this grid rather than the formula grid.
    a.AfterInsert = [accounts] {
        accounts->setColumnValue(3, QString::fromLatin1(TaxFormRules::AccountListFormula));
        accounts->setColumnValue(2, kClickToAdjust);
    };
    // Only column 2 reacts; a new row that fails to commit returns before the panel opens.
    a.DropDown = [this, accounts](Recordset& Row, int& ColIndex) {
        if (ColIndex != 2) return;
        // A new rule is saved first, so the panel and its Save work on the stored row.
        if (accounts->core().isNewRow() && !accounts->Commit()) return;
        OpenPanel(Row);
    };
    // 3 is Formula's column in kAccountColumns, where the cursor goes when Formula is the only
    // empty required field.
    a.BeforeUpdate = [this, accounts](Recordset& Row, int& Response) { ValidateRow(accounts, Row, Response, 3); };

    DataFlexGrid* formulas = dgFormula[0];
    DataFlexGridEvents& f = formulas->events();
    // A new formula row starts with an empty Formula, so ValidateRow refuses it until one is
    // typed.
    f.AfterInsert = [formulas] { formulas->setColumnValue(2, QString()); };
    // Edits to the Formula column are replaced by their normalised text before they are stored.
    f.BeforeColUpdate = [](int& ColIndex, QVariant&, QVariant& newValue, int&) {
        if (ColIndex == 2) newValue = TaxFormRules::NormalisedFormula(newValue.toString());
    };
    f.BeforeUpdate = [this, formulas](Recordset& Row, int& Response) { ValidateRow(formulas, Row, Response, 2); };

    // The column set is applied even when a query failed, so each grid still shows its headings;
    // rows are bound and loaded only for an open recordset.
    if (m_rsAccounts->IsOpen()) accounts->setRecordset(m_rsAccounts.get());
    accounts->setColumnSet(kAccountColumns);
    if (m_rsAccounts->IsOpen()) accounts->Populate();
    if (m_rsFormula->IsOpen()) formulas->setRecordset(m_rsFormula.get());
    formulas->setColumnSet(kFormulaColumns);
    if (m_rsFormula->IsOpen()) formulas->Populate();
}

// Checks every field of the row by name, case-insensitively: an empty FormCode is filled with BAS
// without a message, while an empty FieldCode, Description or Formula each add one line. The
// cursor goes to the lowest failing column; the start value 99 is never used, since with no
// failure the method returns first. Example in the accounts grid: Description and Formula empty
// give two lines and focus min(1, 3) = 1.
void frmTaxformRules::ValidateRow(DataFlexGrid* grid, Recordset& Row, int& Response, int formulaCol)
{
    QString message;
    int focus = 99;
    const QString crlf = QStringLiteral("\r\n");
    for (const QString& field : Row.FieldNames()) {
        const QVariant value = Row.Value(field);
        if (field.compare(u"FormCode", Qt::CaseInsensitive) == 0) {
            if (isEmptyValue(value)) Row.setValue(field, kBas);
        } else if (field.compare(u"FieldCode", Qt::CaseInsensitive) == 0) {
            if (isEmptyValue(value)) {
                message += QStringLiteral("Field code cannot be empty.") + crlf;
                focus = qMin(focus, 0);
            }
        } else if (field.compare(u"Description", Qt::CaseInsensitive) == 0) {
            if (isEmptyValue(value)) {
                message += QStringLiteral("Description cannot be empty.") + crlf;
                focus = qMin(focus, 1);
            }
        } else if (field.compare(u"Formula", Qt::CaseInsensitive) == 0) {
            if (isEmptyValue(value)) {
                message += QStringLiteral("Formula cannot be empty.") + crlf;
                focus = qMin(focus, formulaCol);
            }
        }
    }
    // With no message Response is left as the grid passed it.
    if (message.isEmpty()) return;
    Response = GridHelper::AskRetryValidation(message);
    grid->setCol(focus);
}

// Both commits run even when the first fails, so each grid tries to save; the flags start false,
// so a commit that does not return counts as failed.
bool frmTaxformRules::CommitGrids()
{
    bool accounts = false;
    bool formulas = false;
    guarded([&] { accounts = dgAccounts[0]->Commit(); });
    guarded([&] { formulas = dgFormula[0]->Commit(); });
    return accounts && formulas;
}

void frmTaxformRules::cmdAddNew_Click()
{
    // Add New only affects the account grid.
    if (CommitGrids()) dgAccounts[0]->AddNew();
}

void frmTaxformRules::cmdDelete_Click()
{
    if (!UserRights::CheckMayDelete(env().Connection())) return;
    // The delete acts on the account grid's current row, after the rights check and after both
    // grids commit.
    if (CommitGrids()) dgAccounts[0]->Delete();
}

// Looks up the listed codes in BAccounts and adds the ones found in rowid order; codes absent from
// BAccounts are left out and an empty list text adds nothing.
void frmTaxformRules::FillAccountList(QTreeWidget* list, const QString& listText)
{
    const QStringList codes = TaxFormRules::ListItems(listText);
    if (codes.isEmpty()) return;
    QStringList marks;
    QVariantList values;
    // One ? per code keeps the codes as bound values; three codes give IN (?, ?, ?).
    for (const QString& code : codes) {
        marks << QStringLiteral("?");
        values << code;
    }
    QSqlQuery q = Db::exec(env().Connection(),
                           QStringLiteral("SELECT Account, Description FROM BAccounts WHERE Account IN (%1) ORDER BY rowid")
                               .arg(marks.join(QStringLiteral(", "))),
                           values);
    QSet<QString> keys;
    // Keys already in the list and repeated codes in the result are skipped, matched by their
    // quoted form.
    for (int i = 0; i < list->topLevelItemCount(); ++i) keys.insert(list->topLevelItem(i)->data(0, Qt::UserRole).toString());
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString key = TaxFormRules::QuotedCode(code);
        if (keys.contains(key)) continue;
        keys.insert(key);
        auto* item = new QTreeWidgetItem(list, {code, q.value(1).toString()});
        // SelectOK_Click reads this key back to build the exceptions text.
        item->setData(0, Qt::UserRole, key);
    }
}

void frmTaxformRules::OpenPanel(Recordset& Row)
{
    AccountList->clear();
    // The rule's four stored parts decide the left list; only UserExceptions fills the right.
    const TaxFormRules::RuleLists rule = TaxFormRules::RuleListsOf(Row.Value(QStringLiteral("SelectAccounts")),
                                                                   Row.Value(QStringLiteral("ExceptAccounts")),
                                                                   Row.Value(QStringLiteral("SelectTaxCode")),
                                                                   Row.Value(QStringLiteral("UserExceptions")));
    FillAccountList(AccountList, TaxFormRules::DeriveAccountList(rule, TaxFormRules::Chart::Read(env().Connection())));
    ExceptList->clear();
    FillAccountList(ExceptList, rule.UserExceptions);
    Label[1]->setText(QStringLiteral("Adjust account selection for field ") + Row.Value(QStringLiteral("FieldCode")).toString()
                      + QStringLiteral(":"));
    // The bookmark lets Save return the recordset to this rule wherever its cursor is by then.
    m_panelRow = Row.Bookmark();
    for (QTreeWidget* list : {AccountList, ExceptList}) {
        // Before the list is shown its viewport width may be 0, so the list's own width is used; a
        // width of 300 gives columns of 90 and 186 (210 less 24).
        const int width = list->viewport()->width() > 0 ? list->viewport()->width() : list->width();
        list->setColumnWidth(0, int(width * 0.3));
        list->setColumnWidth(1, qMax(0, int(width * 0.7) - 24));
    }
    showPanel(SelectAccounts);
}

void frmTaxformRules::moveEntry(QTreeWidget* from, QTreeWidget* to, int position)
{
    // Only the first selected item moves; with nothing selected nothing happens.
    const QList<QTreeWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* item = from->takeTopLevelItem(from->indexOfTopLevelItem(selected.first()));
    // A negative position appends, and a larger one is clamped to the end.
    const int target = position < 0 ? to->topLevelItemCount() : qMin(position, to->topLevelItemCount());
    to->insertTopLevelItem(target, item);
    item->setSelected(false);
}

// Moving an account to the right list always appends it.
void frmTaxformRules::SelectOne_Click() { moveEntry(AccountList, ExceptList, -1); }

void frmTaxformRules::DeselectOne_Click()
{
    // Back to the position it has on the right; past the end of the left list it goes last.
    const QList<QTreeWidgetItem*> selected = ExceptList->selectedItems();
    if (selected.isEmpty()) return;
    moveEntry(ExceptList, AccountList, ExceptList->indexOfTopLevelItem(selected.first()));
}

void frmTaxformRules::SelectOK_Click()
{
    // The keys are taken in the right list's order before anything else changes.
    QStringList keys;
    for (int i = 0; i < ExceptList->topLevelItemCount(); ++i)
        keys << ExceptList->topLevelItem(i)->data(0, Qt::UserRole).toString();
    Recordset* rs = m_rsAccounts.get();
    // A pending grid edit that cannot be saved keeps the panel open and stores nothing.
    if (!dgAccounts[0]->Commit()) return;
    // The stored rule is updated through the recordset directly, at the bookmark saved by
    // OpenPanel.
    rs->setBookmark(m_panelRow);
    rs->setValue(QStringLiteral("UserExceptions"), TaxFormRules::ExceptionsText(keys));
    rs->Update();
    // The grid shows the stored rows again, so a later edit of that row carries the new text.
    DataFlexGrid* grid = dgAccounts[0];
    const int row = grid->Row();
    const int col = grid->Col();
    grid->Populate();
    grid->setRow(row);
    grid->setCol(col);
    // The panel closes only after the commit succeeded and the rule was written.
    SelectAccounts->hide();
}

bool frmTaxformRules::eventFilter(QObject* watched, QEvent* event)
{
    // Focus anywhere else leaves the arrows as they were, and every event still reaches the base
    // filter.
    if (event->type() == QEvent::FocusIn) {
        if (watched == AccountList) {
            SelectOne->setEnabled(true);
            DeselectOne->setEnabled(false);
        } else if (watched == ExceptList) {
            DeselectOne->setEnabled(true);
            SelectOne->setEnabled(false);
        }
    }
    return RecordScreen::eventFilter(watched, event);
}
