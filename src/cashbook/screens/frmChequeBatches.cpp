/*
 * Runs the cheque batch window. The navigator reads BChequeBatches newest first. On each move,
 * RecordMove gives the grid a recordset of that batch's BCheques rows, switches between the
 * empty-state words and the batch panel, and sets the caption. Writes go through
 * SaveCurrentRecord, which commits the grid before the batch record. It is called before a move, a
 * new batch, a print and closing, so a refused write stops each of these. One date picker serves
 * both the start-date box and the grid's date column, told apart by its tag, and m_lines owns the
 * grid's recordset, which the grid must let go of before it is freed.
 */
#include "cashbook/screens/frmChequeBatches.h"

#include "cashbook/ChequeStore.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Newest date first, then highest number within a date, so the last row is the oldest batch, the
// one Requery falls back to.
const QString BatchesSql = QStringLiteral("SELECT * FROM BChequeBatches ORDER BY [Date] DESC, Number DESC");

// Grid columns in field order Date, Number, Payee, Amount, with widths as fractions of the grid
// that add up to 1 (0.18 + 0.25 + 0.4 + 0.17). AfterInsert, DropDown and Picker_Change address
// these columns by index 0 to 3, so a reorder must be followed there.
QList<ColumnDef> lineColumns()
{
    return {
        ColumnDef{.Caption = QStringLiteral("Date"), .Field = QStringLiteral("Date"), .Style = ColumnStyle::DropDown,
                  .Width = 0.18, .Format = QStringLiteral("dd/mm/yyyy"), .Align = ColumnAlign::Left,
                  .Updateable = true},
        ColumnDef{.Caption = QStringLiteral("Cheque Number"), .Field = QStringLiteral("Number"), .Width = 0.25,
                  .Align = ColumnAlign::Left, .Updateable = true},
        ColumnDef{.Caption = QStringLiteral("Payee"), .Field = QStringLiteral("Payee"), .Width = 0.4,
                  .Align = ColumnAlign::Left, .Updateable = true},
        ColumnDef{.Caption = QStringLiteral("Amount"), .Field = QStringLiteral("Amount"), .Width = 0.17,
                  .Format = QStringLiteral("$#,##0.00"), .Align = ColumnAlign::Right, .Updateable = true},
    };
}

} // namespace

frmChequeBatches::frmChequeBatches(QWidget* parent)
    : RecordScreen(QStringLiteral("frmChequeBatches"), QStringLiteral("Cheque Batches"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("cheques.html"), QStringLiteral("batches"));
    resize(640, 460);
    auto* body = new QWidget(this);
    // The batch, or while there is none the words on how to begin: one page shows at a time.
    auto* stack = new QStackedLayout(body);
    // Page 0, which RecordMove shows while the navigator has no records.
    lblEmpty = new QLabel(QStringLiteral("There are no cheque batches yet. Press \"Add new\" below to create the first batch; "
                                         "cheques saved from the cheque window can then be collected in it."),
                          body);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setWordWrap(true);
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setContentsMargins(40, 0, 40, 0);
    // Page 1, holding the batch fields, the cheque grid and the cheque buttons.
    Panel = new QFrame(body);
    Panel->setObjectName(QStringLiteral("Panel"));
    stack->addWidget(lblEmpty);
    stack->addWidget(Panel);

    txtNumber = Kit::box(Panel, QStringLiteral("txtNumber"));
    txtDate = Kit::box(Panel, QStringLiteral("txtDate"));
    txtName = Kit::box(Panel, QStringLiteral("txtName"));
    // The batch's number is the key its cheques hold: shown, never typed over.
    txtNumber->setReadOnly(true);
    txtNumber->setMaximumWidth(110);
    txtDate->setMaximumWidth(110);
    cboDate = Kit::dateDropDown(Panel);
    dgLines = new DataFlexGrid(Panel);
    dgLines->setObjectName(QStringLiteral("dgLines"));
    cmdAddCheque = Kit::button(Panel, QStringLiteral("cmdAddCheque"), QStringLiteral("Add &cheque"));
    cmdAddCheque->setToolTip(QStringLiteral("Add a new cheque to this batch"));
    cmdDeleteCheque = Kit::button(Panel, QStringLiteral("cmdDeleteCheque"), QStringLiteral("&Delete cheque(s)"));
    cmdDeleteCheque->setToolTip(QStringLiteral("Remove selected entries from this batch"));

    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(12, 10, 12, 4);
    auto* fields = new QWidget(Panel);
    Kit::form(fields,
              {{"Batch Number", txtNumber},
               {"Start Date", Kit::row({txtDate, cboDate}, true)},
               {"Description", txtName}},
              {1}, QMargins(0, 0, 0, 0), false);
    panelLayout->addWidget(fields);
    panelLayout->addWidget(dgLines, 1);
    auto* strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(cmdAddCheque);
    strip->addWidget(cmdDeleteCheque);
    panelLayout->addLayout(strip);
    addBody(body, 1);

    // The grid and the batch record are written first; a refused write prints nothing.
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("P&rint"), [this] {
        if (SaveCurrentRecord(false)) PrintBatch();
    });
    // A new batch: the batch shown is saved first, as for Print and closing (the re-query that
    // shows the new batch writes nothing), so a date refused keeps the window on it.
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("&Add new"), [this] {
        if (!SaveCurrentRecord(false)) return;
        NewBatch();
        // NewBatch leaves focus on the date, and the description takes it over here.
        txtName->setFocus();
    });
    cmdAddNew->setToolTip(QStringLiteral("Create a new cheque batch"));
    cmdMore = addButton(QStringLiteral("cmdMore"), QStringLiteral("&More actions..."), [this] {
        // The menu opens to the left of the button: x is the button's left minus the menu width
        // minus 4; y is the button's bottom when maximized, else one pixel above its top.
        QPoint at = cmdMore->mapTo(this, QPoint(0, isMaximized() ? cmdMore->height() : -1));
        at.rx() -= mnuActions->sizeHint().width() + 4;
        mnuActions->exec(mapToGlobal(at));
    });
    cmdMore->setToolTip(QStringLiteral("Show other actions which can performed"));
    adoSource = new RecordNavigator(Buttons);
    adoSource->setObjectName(QStringLiteral("adoSource"));
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    // The navigator joins the second item of the button area's layout only when that item is a box
    // layout.
    if (auto* row = qobject_cast<QBoxLayout*>(Buttons->layout()->itemAt(1)->layout())) row->addWidget(adoSource);

    mnuActions = new QMenu(QStringLiteral("Actions"), this);
    mnuActions->setObjectName(QStringLiteral("mnuActions"));
    mnuCreate = mnuActions->addAction(QStringLiteral("Create new batch"));
    mnuRemove = mnuActions->addAction(QStringLiteral("Remove current batch"));
    mnuCancelChanges = mnuActions->addAction(QStringLiteral("Cancel changes made to the current batch"));
    // Same as Add new, but focus stays where NewBatch puts it; the save runs outside guarded, the
    // new batch inside it.
    connect(mnuCreate, &QAction::triggered, this, [this] {
        if (SaveCurrentRecord(false)) guarded([this] { NewBatch(); });
    });
    connect(mnuRemove, &QAction::triggered, this, [this] { guarded([this] { RemoveBatch(); }); });
    connect(mnuCancelChanges, &QAction::triggered, this, [this] { CancelBatchChanges(); });
    connect(cmdAddCheque, &QPushButton::clicked, this, [this] {
        // With no batch shown, the new row would have no batch to belong to.
        if (!CurrentBatch()) return;
        dgLines->AddNew();
        dgLines->setFocus();
    });
    connect(cmdDeleteCheque, &QPushButton::clicked, this, [this] {
        // Rights are checked here before the grid deletes, and again in BeforeDelete.
        if (!UserRights::CheckMayDelete(env().Connection())) return;
        guarded([this] { dgLines->Delete(); });
    });
    connect(cboDate, &QToolButton::clicked, this, [this] { cboDate_DropDown(); });
    // Both boxes go through eventFilter so that Enter moves focus on.
    txtDate->installEventFilter(this);
    txtNumber->installEventFilter(this);

    ApplyFontSettings(this);
    Picker = GetPicker();
    // Tag init means neither the date box nor the grid opened the picker, so Picker_Change and
    // Picker_Dismissed ignore it until one of them sets grid or combo.
    Picker->setTag(QStringLiteral("init"));
    connect(Picker, &frmPicker::Change, this, [this] { Picker_Change(); });
    connect(Picker, &frmPicker::Dismissed, this, [this] { Picker_Dismissed(); });

    DataFlexGridEvents& e = dgLines->events();
    // A new row starts on the batch's date (empty without a recordset), number 0, no payee and
    // amount 0. BeforeUpdate swaps the zero number for the next cheque number.
    e.AfterInsert = [this] {
        Recordset* rs = adoSource->recordset();
        dgLines->setColumnValue(0, rs ? vb::DateFromSql(rs->Value(QStringLiteral("Date"))) : QVariant());
        dgLines->setColumnValue(1, 0);
        dgLines->setColumnValue(2, QString());
        dgLines->setColumnValue(3, 0);
    };
    e.BeforeUpdate = [this](Recordset& Row, int& Response) {
        QString messages;
        // A cheque without a number takes the next one; the next new cheque then takes another.
        if (Row.Value(QStringLiteral("Number")).toLongLong() == 0)
            Row.setValue(QStringLiteral("Number"), env().NextChequeNumber());
        // The checks come after the number is assigned and are listed together. An invalid date
        // with amount 0 gives two lines in one retry question, and the row then gets no Batch.
        if (!vb::DateFromSql(Row.Value(QStringLiteral("Date"))).isValid())
            messages += QStringLiteral("The date you have entered is invalid.\r\n");
        if (Row.Value(QStringLiteral("Amount")).toDouble() == 0) messages += QStringLiteral("Amount cannot be empty.\r\n");
        if (!messages.isEmpty()) {
            Response = GridHelper::AskRetryValidation(messages);
            return;
        }
        // Only a row that passed both checks is tied to the batch shown, its number written as
        // text.
        Row.setValue(QStringLiteral("Batch"), QString::number(CurrentBatch()));
    };
    e.BeforeDelete = [](bool& Cancel) {
        // Users without delete rights have the grid's delete cancelled.
        if (!UserRights::CheckMayDelete(env().Connection())) Cancel = true;
    };
    // Only the Date column (0) drops down. The picker opens on the row's date, or on today when
    // the row has none, and is laid over the current cell.
    e.DropDown = [this](Recordset& Row, int& ColIndex) {
        if (ColIndex != 0) return;
        Picker->setTag(QStringLiteral("grid"));
        Picker->setAction(1);
        const QDate d = vb::DateFromSql(Row.Value(QStringLiteral("Date")));
        Picker->setValue(d.isValid() ? QVariant(d) : QVariant(services().today()));
        const QPoint cell = dgLines->mapToGlobal(QPoint(dgLines->CellLeft(), dgLines->CellTop()));
        Picker->PlaceAt(QRect(cell, QSize(dgLines->ColumnWidth(0), dgLines->CellHeight())));
    };

    adoSource->bind(txtNumber, QStringLiteral("Number"));
    adoSource->bind(txtDate, QStringLiteral("Date"), true);
    adoSource->bind(txtName, QStringLiteral("Name"));
    // On a move only the grid's pending cheque is committed (Moving is true), and a failed commit
    // cancels the move.
    adoSource->events().WillMove = [this](bool& Cancel) {
        if (!SaveCurrentRecord(true)) Cancel = true;
    };
    adoSource->events().MoveComplete = [this] { RecordMove(); };
    adoSource->events().Error = [this](const QString& description) {
        prompt().msgBox(this, description, MsgBox::Critical, windowTitle());
    };
    adoSource->events().Refused = [this](const QString& description) {
        prompt().msgBox(this, description, MsgBox::Exclamation, windowTitle());
    };
    // Opens on the oldest batch; an exception from the read is caught by guarded.
    guarded([this] { Requery(0); });
}

// Callbacks that capture this are dropped first. The grid lets go of its recordset because m_lines
// is destroyed with the members, before the base class deletes the grid as a child widget.
frmChequeBatches::~frmChequeBatches()
{
    adoSource->events() = {};
    dgLines->setRecordset(nullptr);
}

qint64 frmChequeBatches::CurrentBatch() const
{
    Recordset* rs = adoSource->recordset();
    // Zero as well when the recordset sits on either end marker, BOF or EOF.
    if (!rs || rs->isEOF() || rs->isBOF()) return 0;
    return rs->Value(QStringLiteral("Number")).toLongLong();
}

// Reads the batches again and stands on the given batch, else on the oldest.
void frmChequeBatches::Requery(qint64 standOn)
{
    // WillMove is off while the navigator reads again and repositions, so these moves neither save
    // nor can be cancelled. MoveComplete stays on, so RecordMove still runs; the saved WillMove is
    // put back afterwards.
    auto events = adoSource->events();
    adoSource->events().WillMove = {};
    const bool ok = adoSource->setRecordSource(env().Connection(), BatchesSql);
    if (ok && adoSource->RecordCount() > 0) {
        // Stands on standOn by its number; with 0, or a number not found, it goes to the last row,
        // the oldest batch.
        if (!standOn || !adoSource->FindFirst(QStringLiteral("Number = %1").arg(standOn))) adoSource->MoveLast();
    }
    adoSource->events().WillMove = events.WillMove;
}

void frmChequeBatches::RecordMove()
{
    const int count = adoSource->RecordCount();
    const bool any = count > 0;
    // With 7 batches and the navigator at position 3, the caption reads " batch 3 of 7".
    adoSource->setCaption(any ? QStringLiteral(" batch %1 of %2").arg(adoSource->Position()).arg(count) : QStringLiteral(" no batches"));
    // The body's stacked layout shows the panel while there are batches and the words when there
    // are none; More and Print follow the same test.
    if (auto* pages = qobject_cast<QStackedLayout*>(Panel->parentWidget()->layout())) pages->setCurrentWidget(any ? Panel : lblEmpty);
    cmdMore->setEnabled(any);
    cmdPrint->setEnabled(any);
    const qint64 batch = CurrentBatch();
    if (!batch) {
        // Without a batch the grid is detached and shows no rows.
        dgLines->setRecordset(nullptr);
        return;
    }
    guarded([&] {
        auto lines = std::make_unique<Recordset>();
        // The grid takes the new recordset before m_lines releases the old one, so it never holds
        // a freed recordset. Columns are set after the recordset and before Populate.
        lines->Open(env().Connection(), QStringLiteral("SELECT * FROM BCheques WHERE Batch = ? ORDER BY [Date], Number"),
                    {QString::number(batch)});
        dgLines->setRecordset(lines.get());
        m_lines = std::move(lines);
        dgLines->setColumnSet(lineColumns());
        dgLines->Populate();
    });
}

bool frmChequeBatches::SaveCurrentRecord(bool Moving)
{
    bool committed = false;
    // A grid without a recordset counts as committed. A false Commit and an exception caught by
    // guarded both return false.
    if (!guarded([&] { committed = dgLines->Recordset() == nullptr || dgLines->Commit(); }) || !committed) return false;
    // A move, or a window with no batch, needs only the grid written.
    if (Moving || !CurrentBatch()) return true;
    // The batch record: a write the data file refuses is reported (by the navigator) and keeps
    // the window on the batch.
    if (!adoSource->SaveBoundFields()) return false;
    // Shows the bound fields again, so the boxes match what was stored.
    adoSource->ShowBoundFields();
    return true;
}

void frmChequeBatches::NewBatch()
{
    // The new batch is dated today, and Requery then stands on the number it returned.
    const qint64 number = ChequeStore::NewBatch(env().Connection(), services().today());
    Requery(number);
    txtDate->setFocus();
}

void frmChequeBatches::RemoveBatch()
{
    const qint64 batch = CurrentBatch();
    // With no batch or no delete rights, nothing is asked or removed.
    if (!batch || !UserRights::CheckMayDelete(env().Connection())) return;
    // No is the default button; any answer but Yes keeps the batch.
    if (prompt().msgBox(this, QString::fromLatin1(ChequeStore::RemoveBatchText),
                        int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                        QString::fromLatin1(ChequeStore::RemoveBatchTitle))
        != MsgBox::Yes)
        return;
    // The grid's pending cheque goes with the batch.
    dgLines->setRecordset(nullptr);
    // The recordset is freed only after the grid has let go of it, and both happen before the
    // batch's rows are removed.
    m_lines.reset();
    ChequeStore::RemoveBatch(env().Connection(), batch);
    // Afterwards the window stands on the oldest remaining batch, or shows the empty page.
    Requery(0);
}

void frmChequeBatches::CancelBatchChanges()
{
    // Only the description's typed flag is cleared; the bound fields are then shown again from the
    // record.
    txtName->setModified(false);
    adoSource->ShowBoundFields();
}

void frmChequeBatches::PrintBatch()
{
    const qint64 batch = CurrentBatch();
    if (!batch) return;
    guarded([&] {
        // The batch is marked printed with the current time, and the navigator's row is re-read
        // before the report opens. An exception at any step skips the rest, so no report opens
        // after a failed mark.
        ChequeStore::MarkPrinted(env().Connection(), batch, services().now());
        adoSource->recordset()->Resync();
        auto report = reportEngine().OpenReport(QStringLiteral("ChequeBatch"));
        // The report is keyed by the number as shown in txtNumber.
        report->SetParameter(QStringLiteral("Number"), txtNumber->text());
        report->ShowDocument();
    });
}

// A refused grid or batch write returns false, which stops the close.
bool frmChequeBatches::ConfirmClose() { return SaveCurrentRecord(false); }

void frmChequeBatches::cboDate_DropDown()
{
    Picker->setTag(QStringLiteral("combo"));
    Picker->setAction(1);
    // The picker opens on the date typed in the box, or on today when the text is no date.
    const QDate d = vb::ParseDate(txtDate->text());
    Picker->setValue(d.isValid() ? d : services().today());
    Picker->PlaceAt(QRect(txtDate->mapToGlobal(QPoint(0, 0)), txtDate->size()));
}

void frmChequeBatches::Picker_Change()
{
    // Only date picks (action 1) that give a valid date are used. The grid's column is written
    // only when the date differs, and the box gets dd/mm/yyyy text.
    if (Picker->Action() != 1) return;
    const QDate chosen = vb::DateFromSql(Picker->Value());
    if (!chosen.isValid()) return;
    if (Picker->Tag() == QLatin1String("grid")) {
        if (chosen != vb::DateFromSql(dgLines->ColumnValue(0))) dgLines->setColumnValue(0, chosen);
    } else if (Picker->Tag() == QLatin1String("combo")) {
        txtDate->setText(vb::FormatDate(chosen, QStringLiteral("dd/mm/yyyy")));
    }
}

void frmChequeBatches::Picker_Dismissed()
{
    // Only a pick this window started (tag grid or combo), and only while the window is visible,
    // resets the tag and brings the window back to the front.
    if (isVisible() && (Picker->Tag() == QLatin1String("grid") || Picker->Tag() == QLatin1String("combo"))) {
        Picker->setTag(QStringLiteral("init"));
        activateWindow();
    }
}

bool frmChequeBatches::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the number and the date moves on as Tab does.
    if ((watched == txtDate || watched == txtNumber) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            // Returning true keeps the key from reaching the box.
            return true;
        }
    }
    return RecordScreen::eventFilter(watched, event);
}
