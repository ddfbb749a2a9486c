#pragma once

#include "controls/widgets/RecordScreen.h"
#include "controls/widgets/WindowProtocol.h"
#include "cashbook/screens/ClientBox.h"
#include "platform/InvoiceLedger.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

struct ColumnDef;
class DataFlexGrid;
class DocumentHeader;
class DocumentLines;
class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RecordNavigator;
class Recordset;
class cktButton;
class frmClients;
class frmPicker;

// What a document screen (an invoice, a quotation, a purchase order) does the same way: the body
// with its "no records" page, the header and lines blocks, the strip with the record navigator,
// and the behaviour behind them: opening a ledger's documents, moving between them (saving the
// one left), saving the header, cancelling its changes, opening the current document's lines,
// adding a line, the date picker and the keys of the header's boxes. The freight box, the
// delivery address and the special instructions panels are here for the screens that have them
// (invoices and purchase orders); a screen without them does not build them. The client box
// (the name list, the hidden code, the details button and the client form behind them) is the
// shared ClientBox, made with the screen's options; a screen says only how a new name is added.
//
// It stands in invoices because it reads the invoice header rules (freight, the picker's
// routing, the notes' trim) and the client's default delivery; the screens of documents build on
// it. A screen makes its own boxes and buttons, says which fields the navigator binds and how a
// move is shown, and keeps whatever only it has.
class DocumentScreen : public RecordScreen, public ILedgerScreen, public ISearchHitScreen {
    Q_OBJECT
    Q_PROPERTY(QString Table READ Table WRITE setTable)
public:
    // The screen of that name and title, its help on the page's overview.
    DocumentScreen(const QString& name, const QString& title, const QString& helpPage, QWidget* parent = nullptr);
    ~DocumentScreen() override;

    // The record search's call: the hit's ledger, then the document of its number; a hit of no
    // ledger is refused.
    bool ShowSearchHit(const SearchHit& hit) override;
    // The opener's ledger: the screen opens that ledger's documents on the last one; a ledger the
    // screen does not hold is refused with a message and leaves the screen as it was.
    void setLedger(InvoiceLedger::Ledger ledger) override;
    // The ledger letter ("D" or "C"), read here once and handed to setLedger; a text that names no
    // ledger is refused with a message and leaves the screen as it was.
    QString Table() const { return InvoiceLedger::PrefixOrEmpty(m_ledger); }
    void setTable(const QString& letter);
    // The ledger shown; "No ledger was given." before the opener set one.
    InvoiceLedger::Ledger ledger() const { return InvoiceLedger::Of(m_ledger); }

    // Commits the line grid and, unless GridOnly, writes the header; false (after a message)
    // when either failed, and the caller does not go on. A client box emptied or given a name of
    // no client on the screen is checked first (ClientBox::RecordLeft), before anything is written.
    // A client code the box took for a name is checked again as the header is written, and
    // refused when no client has it any more (ClientBox::StillNamed); the box then looks the name
    // up again.
    bool SaveCurrentRecord(bool GridOnly);
    // Enter moves on to the next box; Backspace and Delete stop the client completion once.
    void MoveGridCell(QWidget* Ctl, int KeyCode, int Shift);

    // The number of the current document (0 with none).
    qint64 CurrentNumber() const;
    bool LoadLines = true;

    // Controls, by their names in the screen.
    QWidget* TheLot = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;
    QPushButton* cmdClientDetails = nullptr;
    QPushButton* cmdShip = nullptr;
    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
    QWidget* Freight = nullptr;
    QLineEdit* txtFreight = nullptr;
    QLineEdit* txtFreightTax = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdActions = nullptr;
    RecordNavigator* adoSource = nullptr;
    QPushButton* cmdSearch = nullptr;
    cktButton* cmdPrint = nullptr;
    QFrame* Ship = nullptr;
    QLineEdit* txtShip[5] = {};
    QPushButton* cmdUseDefault = nullptr;
    QPushButton* cmdMakeDefault = nullptr;
    QPushButton* cmdShipClose = nullptr;
    QFrame* Notes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QPushButton* cmdNotesClose = nullptr;
    QMenu* mnuActions = nullptr;
    // The client form, made on first use and kept until the screen unloads.
    QPointer<frmClients> Client;

public slots:
    virtual void cmdAddNew_Click() = 0;
    virtual void cmdActions_Click() = 0;
    virtual void cmdPrint_Click() = 0;
    // The record search, on a strip that has it: over the screen's kind of document.
    void cmdSearch_Click();
    virtual void cmdUseDefault_Click() = 0;
    // A new line at the grid's end, after the pending line is saved.
    virtual void cmdAddLine_Click();
    virtual void cmdDeleteLine_Click() = 0;
    void cboDate_Click();
    void cmdMakeDefault_Click();
    void cmdShipClose_Click();
    void mnuEditNotes_Click();

protected:
    // What the screen does as it loads: the fonts, the shared picker, and following the focus.
    void loadForm();
    // The header block's boxes as the screen's.
    void takeHeader(const DocumentHeader* header);
    // The lines block's grid and buttons as the screen's, the buttons wired.
    void takeLines(const DocumentLines& lines);
    // A pop-up menu of the screen, by its name.
    QMenu* newMenu(const char* name, const char* title);
    // An entry of menu running onClick guarded.
    QAction* entry(QMenu* menu, const char* name, const char* caption, const std::function<void()>& onClick);
    // The client box leaves its checks to the client box once the focus leaves the name list.
    void focusChanged(QWidget* old, QWidget* now);
    // Whether the client box checks its name as the focus leaves it for now.
    bool checkedOnLeaving(QWidget* now) const;
    // True while a button of the strip is held back: the client form opened to add the name typed
    // in a box the save does not check (the order's supplier) names the client only as it closes,
    // and what the button does would go on without it (the order printed or left with no
    // supplier, the search or the menu over the form). The next press once the form closed goes on.
    bool stripHeld() const;
    // A button's key while the client box has the focus: the box is left for the button first;
    // true when a name refused there holds the button back (ClientBox::HoldsBack), as a click is
    // held: the key is to click nothing.
    bool keyHeldBack(QObject* watched);

    // The body: the page shown when there are no documents (noName, its title and text) and the
    // TheLot beneath it; the screen fills TheLot, then calls layOut.
    QWidget* startBody(QWidget** none, const QString& noName, const QString& noTitle, const QString& noText);
    // Lays the header, the grid (and any blocks under it, with their stretch) and the block
    // beside the line buttons (the freight box) out on TheLot, the rows spacing apart.
    void layOut(QWidget* host, DocumentHeader* header, QWidget* besideButtons, int spacing = 8,
                const QList<QPair<QWidget*, int>>& underGrid = {});
    // The client box over the header's boxes and cmdClientDetails; marker stands for no client.
    void makeClientBox(const QString& marker, ClientBox::Options options);
    // The freight box and its hidden tax, in the Freight block.
    void makeFreightBoxes();
    // The strip: Add new, More actions, the navigator, Search (when asked) and Print.
    void buildStrip(const QString& printCaption, bool search = true);
    // The delivery address panel, its rows (caption, which of txtShip) in the order shown.
    void buildShip(const QList<QPair<QString, int>>& rows);
    // The special instructions panel over the body, and the header boxes whose keys the screen
    // follows (the freight box when there is one).
    void buildNotes();
    void followBoxes();

    Recordset* rs() const;
    bool onRow() const;
    // The document's date as the header shows it, typed there and not yet saved, which a line
    // added takes; the stored one while the box shows no date (today's with no document).
    QVariant shownDate() const;
    // Opens the ledger's documents from listSql and shows the last one.
    void openData(const QString& listSql);
    // The same under the screen's title, in the window's and the header's caption.
    void openLedger(const QString& title, const QString& listSql);
    // What the record search looks for ("purchase order"); none without a Search button.
    virtual QString searchKind() const { return QString(); }
    // Binds the navigator's boxes to their fields, once: the number, the date, the delivery
    // address (on a screen that has it) and the client's code; a screen binds its own after them.
    virtual void bindBoxes();
    virtual void adoSource_MoveComplete() = 0;
    void adoSource_WillMove(bool& Cancel);
    // The navigator's caption, and by whether there are documents the body or the page none,
    // with the commands that need a document.
    void showPlace(QWidget* none, const QString& caption);
    // The current document's lines from linesSql (its number the parameter) in the grid.
    void openLines(const QString& linesSql, const QList<ColumnDef>& columns);
    // Reads the documents again without saving or loading lines on the way.
    void refreshQuietly();
    // After a document is removed: the last one, or the empty page.
    void showAfterRemoval();
    void CancelChanges();
    // The code box changed: the client's name, the details and delivery buttons, and an empty
    // delivery address takes the client's default.
    virtual void txtClient_Change();
    // The current record's client as stored: its name (none for a record that stores none), then
    // what a changed code sets going.
    void showStoredClient();
    // The name changed or was chosen: its client's code, then the code's name and buttons.
    void cboClient_Change();
    void cboClient_DropDown();
    // Run inside the transaction that writes the client code the box holds in place of stored
    // (the record's): AppError (ClientStore::NotFoundMessage) when no client has it any more.
    void checkClientStillNamed(const QString& stored) const;
    // After a write was refused: a client code the box holds in place of stored that no client has
    // any more is looked up again by its name, so the box names the client as it is now.
    void lookUpGoneClient(const QString& stored);
    // A name that names no client, the user having said Yes to adding it: true when the client
    // was taken.
    virtual bool addClient(const QString& name) = 0;
    // The client form, made on first use for the screen's ledger.
    frmClients* clientForm();
    // The client form closed: its client (or none) goes into the box.
    virtual void Client_Dismissed();

    virtual bool SaveHeader();
    // Commits the screen's other grids before the lines; false when one refused its row.
    virtual bool CommitOtherGrids() { return true; }
    // The client form carried a client's changed code to the stored rows: the screen's other grids
    // that name clients read their rows again.
    virtual void ReadOtherGridsAgain() {}
    // The fields the navigator does not bind (the freight, its tax, the notes).
    virtual void ShowUnboundFields();
    // The same boxes from the current row; with changedOnly, only a box whose value differs from
    // the row's (after a save read the row again).
    void showHeaderBoxes(bool changedOnly);
    // The rate the freight is taxed at (the "SalesTaxRate" setting unless the screen says otherwise).
    virtual QString freightTaxRate() const;
    void txtFreight_KeyPress();
    void txtFreight_LostFocus();
    virtual void txtNotes_LostFocus();
    void toggleShip();
    void showConditions(const QString& key);
    // Pops menu up from button on the strip, beside it (rightAligned: on its left).
    void popup(QMenu* menu, QWidget* button, bool rightAligned);
    frmPicker* connectPicker();
    // Shows the picker under the grid's current cell, its left edge with the cell's, when it has
    // an action.
    void showPicker(frmPicker* picker, DataFlexGrid* grid);
    // A typed total of the grid's row that no price can give (by its quantity and rate) is
    // refused: the message shows and newValue goes back to OldValue.
    void refuseImpossibleTotal(DataFlexGrid* grid, int qtyCol, int rateCol, const QVariant& OldValue, QVariant& newValue);
    // After a line was refused: the user goes on at the column of the failing field.
    void goToField(const QList<ColumnDef>& columns, const QString& field);
    virtual void Picker_Change();
    void Picker_Dismissed();
    // A delivery address panel closes when the window is left.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool ConfirmClose() override;
    // The document saved as the window closes; a refused client is put back as stored (the next
    // try closes with it), and the window stays open.
    bool SaveForClosing();
    // The client box checked as the document is left or saved (ClientBox::RecordLeft), a name of
    // no client added as the quick add does; true with no document shown.
    bool clientKept();

    // Opens that ledger's documents (after saving the one shown); m_ledger is set once they open.
    virtual void changeLedger(InvoiceLedger::Ledger ledger) = 0;

    std::optional<InvoiceLedger::Ledger> m_ledger;
    QString m_title;
    std::unique_ptr<ClientBox> m_clientBox;
    std::unique_ptr<Recordset> m_lines;
    QPointer<frmPicker> m_picker;
    bool m_pickerOurs = false;
    bool m_validating = false;
    bool m_skipSave = false;
};
