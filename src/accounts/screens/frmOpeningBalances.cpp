#include "accounts/screens/frmOpeningBalances.h"

#include "accounts/OpeningBalanceSync.h"
#include "accounts/PeriodService.h"
#include "controls/GridHelper.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "controls/widgets/RecordNavigator.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/ScreenProcedures.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"
#include "platform/widgets/HelpWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kOpeningSelect = QStringLiteral("SELECT BAccounts.Description, BAccounts.HasChildren, BOpeningBalances.* "
                                       "FROM BOpeningBalances INNER JOIN BAccounts ON BAccounts.Account = BOpeningBalances.Account ");
constexpr int kF2 = 113;
} // namespace

QList<ColumnDef> frmOpeningBalances::Columns(int level)
{
    const bool top = level == 0;
    auto caption = [top](const char* text) { return top ? QString::fromLatin1(text) : QString(); };
    return {
        ColumnDef{.Caption = top ? QStringLiteral("Description") : QStringLiteral("Sub-accounts"),
                  .Field = "Description", .Width = 0.5, .Locked = true, .Align = ColumnAlign::General,
                  .SkipFocus = true},
        ColumnDef{.Caption = caption("Account"), .Field = "Account", .Width = 0.17, .Locked = true,
                  .Align = ColumnAlign::Left, .SkipFocus = true},
        ColumnDef{.Caption = caption("Date"), .Field = "OpeningDate", .Style = ColumnStyle::DropDown, .Width = 0.18,
                  .Format = "dd/mm/yyyy", .Align = ColumnAlign::Left, .Updateable = true},
        ColumnDef{.Caption = caption("Balance"), .Field = "OpeningAmount", .Width = 0.15, .Format = "$#,##0.00",
                  .Align = ColumnAlign::Right, .Updateable = true},
    };
}

frmOpeningBalances::frmOpeningBalances(QWidget* parent)
    : AccountTreeScreen(QStringLiteral("frmOpeningBalances"), QStringLiteral("Opening Balances"), parent)
{
    HelpWindow::AddHelpKey(this, QStringLiteral("chart-of-accounts.html"), QStringLiteral("opening"));
    resize(720, 540);
    auto* top = new QWidget(this);
    txtStart = Kit::box(top, QStringLiteral("txtStart"));
    txtEnd = Kit::box(top, QStringLiteral("txtEnd"));
    for (QLineEdit* box : {txtStart, txtEnd}) box->setMaximumWidth(110);
    CurrentLabel = new QLabel(top);
    CurrentLabel->setObjectName(QStringLiteral("CurrentLabel"));
    adoSource = new RecordNavigator(top);
    adoSource->setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    // The sign each kind of account takes, which the grid cannot show before something is typed.
    lblSigns = new QLabel(QStringLiteral("Type assets as the balance sheet shows them, liabilities with a minus sign "
                                         "(creditors of $220: -220)."),
                          top);
    lblSigns->setObjectName(QStringLiteral("lblSigns"));
    lblSigns->setWordWrap(true);
    Kit::form(top,
              {{"Accounting period from", Kit::row({txtStart, Kit::label(top, QStringLiteral("to")), txtEnd, CurrentLabel}, true)},
               {"", lblSigns},
               {"", adoSource}},
              {1}, QMargins(12, 10, 12, 0), false);
    // The period's boxes stand above the grids.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) outer->insertWidget(1, top);

    addDetailButtons();
    cmdAddNew = addButton(QStringLiteral("cmdAddNew"), QStringLiteral("Start &new period"), [this] { cmdAddNew_Click(); });
    cmdCurrent = addButton(QStringLiteral("cmdCurrent"), QStringLiteral("Make this period current"), [this] { cmdCurrent_Click(); });
    cmdClose = addButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), [this] { close(); }, true);
    for (QLineEdit* box : {txtStart, txtEnd}) box->installEventFilter(this);

    ApplyFontSettings(this);
    Picker = GetPicker();
    connect(Picker, &frmPicker::Change, this, [this] {
        if (!m_picking || Picker->Action() != 1) return;
        DataFlexGrid* grid = dgAccounts->Deepest();
        const QDate date = vb::DateFromSql(Picker->Value());
        if (date.isValid() && date != vb::DateFromSql(grid->ColumnValue(2))) grid->setColumnValue(2, date);
    });
    connect(Picker, &frmPicker::Dismissed, this, [this] { m_picking = false; });

    adoSource->bind(txtStart, QStringLiteral("PeriodStart"), true);
    adoSource->bind(txtEnd, QStringLiteral("PeriodEnd"), true);
    adoSource->events().MoveComplete = [this] { RecordMove(); };
    adoSource->events().WillMove = [this](bool& Cancel) { Cancel = !SavePeriod(); };
    adoSource->events().Error = [this](const QString& description) {
        prompt().msgBox(this, description, MsgBox::Critical, windowTitle());
    };
    dgAccounts->OpenLevel = [this](int Index, DataFlexGrid* grid) { OpenLevel(Index, grid); };
    dgAccounts->Start(2);
    Requery();
}

frmOpeningBalances::~frmOpeningBalances() { adoSource->events() = {}; }

qint64 frmOpeningBalances::shownPeriod() const
{
    Recordset* rs = adoSource->recordset();
    if (!rs || rs->isEOF() || rs->isBOF()) return 0;
    return rs->Value(QStringLiteral("Number")).toLongLong();
}

void frmOpeningBalances::Requery()
{
    QSqlDatabase db = env().Connection();
    if (!adoSource->setRecordSource(db, QStringLiteral("SELECT * FROM UPeriods ORDER BY [Number]"))) return;
    if (adoSource->RecordCount() == 0) return;
    if (!adoSource->FindFirst(QStringLiteral("Active = True"))) adoSource->MoveLast();
}

void frmOpeningBalances::RecordMove()
{
    Recordset* rs = adoSource->recordset();
    const int count = adoSource->RecordCount();
    if (!rs || count == 0) {
        adoSource->setCaption(QStringLiteral(" no period defined"));
        dgAccounts->grid(0)->hide();
        CurrentLabel->clear();
        return;
    }
    adoSource->setCaption(QStringLiteral(" period %1 of %2").arg(adoSource->Position()).arg(count));
    dgAccounts->grid(0)->show();
    if (rs->isEOF() || rs->isBOF()) return;
    CurrentLabel->setText(rs->Value(QStringLiteral("Active")).toBool() ? QStringLiteral("This is the current accounting period ")
                                                                      : QString());
    // The openings are brought in line from the period's start. A period a damaged file holds
    // without one gets none made until a start is typed, but the grid shows its own openings,
    // never those of the period shown before.
    const QDate start = vb::DateFromSql(rs->Value(QStringLiteral("PeriodStart")));
    const qint64 number = shownPeriod();
    if (start.isValid() && !guarded([&] { OpeningBalanceSync::Sync(env().Connection(), number, start); })) return;
    // Only the deepest grid follows the period; the levels above keep their chosen rows.
    const int index = dgAccounts->DeepestIndex();
    OpenLevel(index, dgAccounts->Deepest());
}

void frmOpeningBalances::OpenLevel(int index, DataFlexGrid* grid)
{
    DataFlexGridEvents& e = grid->events();
    e.KeyDown = [grid](int& KeyCode, int&) {
        if (KeyCode != kF2) return;
        KeyCode = 0;
        grid->EditActive();
    };
    // Every opening counts from the period's first day: a date changed to another day is refused.
    e.BeforeUpdate = [this, grid](Recordset& Row, int& Response) {
        const QVariant date = Row.Value(QStringLiteral("OpeningDate"));
        if (vb::DateFromSql(date) == vb::DateFromSql(Row.OriginalValue(Row.FieldIndex(QStringLiteral("OpeningDate"))))) return;
        const QString refusal = OpeningBalanceSync::DateRefusal(storedStart(), date);
        if (refusal.isEmpty()) return;
        Response = GridHelper::AskRetryValidation(refusal);
        grid->setCol(2);
    };
    e.DropDown = [this, index](Recordset&, int& Col) {
        if (index != dgAccounts->DeepestIndex() || Col != 2) return;
        DataFlexGrid* g = dgAccounts->Deepest();
        m_picking = false;
        if (!guarded([&] {
                Picker->setAction(1);
                Picker->setValue(g->ColumnValue(2));
            }))
            return;
        m_picking = true;
        showPickerAtCell(Picker, g);
    };
    const qint64 period = shownPeriod();
    if (index == 0)
        bindLevel(0, grid, kOpeningSelect + QStringLiteral("WHERE BAccounts.[Level] = 0 AND BOpeningBalances.Period = ? ORDER BY StartRange, EndRange DESC"),
                  {period}, Columns(0));
    else
        bindLevel(index, grid,
                  kOpeningSelect + QStringLiteral("WHERE BAccounts.ParentAccount = ? AND BOpeningBalances.Period = ? ORDER BY StartRange"),
                  {current(index - 1, QStringLiteral("Account")), period}, Columns(index));
}

void frmOpeningBalances::cmdAddNew_Click()
{
    if (!dgAccounts->CommitTop() || !SavePeriod() || !adoSource->SaveBoundFields()) return;
    // The period, its opening rows and the other periods' deactivation: all or nothing.
    if (!guarded([] { PeriodService::CreatePeriod(env().Connection(), services().today()); })) return;
    if (adoSource->Refresh() && adoSource->RecordCount() > 0) adoSource->MoveLast();
}

void frmOpeningBalances::cmdCurrent_Click()
{
    const qint64 number = shownPeriod();
    if (number == 0 || !dgAccounts->CommitTop() || !SavePeriod() || !adoSource->SaveBoundFields()) return;
    if (guarded([number] { OpeningBalanceSync::MakeCurrent(env().Connection(), number); })) Requery();
}

QDate frmOpeningBalances::stored(const char* field) const
{
    return shownPeriod() == 0 ? QDate() : vb::DateFromSql(adoSource->recordset()->Value(QString::fromLatin1(field)));
}

bool frmOpeningBalances::SaveDate(QLineEdit* box)
{
    const qint64 number = shownPeriod();
    Recordset* period = adoSource->recordset();
    // A box left as it was shown, or typed back to the date shown, changes nothing; nor does the
    // box losing the focus to the message of a refused or failed save. A text that is no date (an
    // emptied box as much as "abc") is refused below: the period keeps the date it has.
    if (number == 0 || m_savingDate || box->text() == adoSource->ShownText(box)) return true;
    const QDate date = vb::ParseDate(box->text());
    const QDate shown = vb::ParseDate(adoSource->ShownText(box));
    if (date.isValid() && date == shown) return true;
    const bool isStart = box == txtStart;
    // A period never ends before it starts: checked here against the period as the screen read
    // it, and again against the period as stored when the save runs (another user may have moved
    // one of its dates meanwhile).
    const QDate start = stored("PeriodStart"), end = stored("PeriodEnd");
    QString refusal = isStart ? OpeningBalanceSync::StartRefusal(start, end, date)
                              : OpeningBalanceSync::EndRefusal(start, end, date);
    m_savingDate = true;
    bool saved = refusal.isEmpty() && guarded([&] {
        try {
            // The period's start and its openings move together, or neither does; only from
            // the date shown, so another user's stays.
            if (isStart) OpeningBalanceSync::MoveStart(env().Connection(), number, shown, date);
            else OpeningBalanceSync::MoveEnd(env().Connection(), number, shown, date);
        } catch (const DbError& e) {
            // The period (and the openings moved with it) as stored, before the message says so.
            if (Recordset::RefusedForAnotherUser(e.number())) adoSource->ShowStoredRow();
            throw;
        } catch (const AppError& e) {
            // Refused by the dates stored: the period as stored, as the message names it.
            refusal = e.description();
            adoSource->ShowStoredRow();
            return;
        }
        period->Resync();
    });
    if (!refusal.isEmpty()) {
        // The box shows the period's date as stored before the message says why it stays so.
        box->setText(adoSource->ShownText(box));
        prompt().msgBox(this, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), windowTitle());
        saved = false;
    }
    m_savingDate = false;
    if (!saved) return false;
    adoSource->ShowBoundField(box);
    if (!isStart) return true;
    // A period stored without a start (a damaged file) showed none of its openings: now that it
    // has a start, every account gets its opening there and the grid shows the period's own.
    if (!shown.isValid()) {
        RecordMove();
        return true;
    }
    if (Recordset* rs = Level(dgAccounts->DeepestIndex())) {
        guarded([&] {
            rs->Resync(true);
            dgAccounts->Deepest()->Populate();
        });
    }
    return true;
}

bool frmOpeningBalances::SavePeriod() { return SaveDate(txtStart) && SaveDate(txtEnd); }

bool frmOpeningBalances::ConfirmClose() { return SavePeriod() && AccountTreeScreen::ConfirmClose(); }

bool frmOpeningBalances::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtStart || watched == txtEnd) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            // Esc gives the box back the period's date as shown, as a grid's cell gives back its
            // text; the next Esc closes the window.
            const QString shown = adoSource->ShownText(box);
            if (key == Qt::Key_Escape && shownPeriod() != 0 && box->text() != shown) {
                box->setText(shown);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            SaveDate(box);
        }
    }
    return AccountTreeScreen::eventFilter(watched, event);
}
