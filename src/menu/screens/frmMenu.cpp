/*
 * Builds the main menu window, with eight tabbed sections that each have two checkable buttons
 * popping up command menus, and runs the commands those menus hold. buildPopups creates the
 * entries once, and they are looked up by object name through m_entries. RefreshEntryStates
 * enables each entry from the window registry, the command registry and the report builders, and
 * runs again every time a popup is about to show. Screens open through OpenScreen, which hides the
 * menu and watches the opened screen, so OtherForm_Unload shows the menu again when that screen is
 * destroyed. Long commands hold a BusyPointer, and closeEvent unloads every other window.
 */
#include "frmMenu.h"

#include "controls/widgets/ScreenProcedures.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/aMenuHeader.h"
#include "menu/CashbookExport.h"
#include "menu/MenuCommands.h"
#include "menu/TestDataCommands.h"
#include "menu/screens/frmExport.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"
#include "platform/ReportEngine.h"
#include "platform/Services.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/IProgress.h"
#include "startup/modMain.h"
#include "startup/screens/ProgressLink.h"
#include "startup/screens/frmProgress.h"
#include "startup/screens/frmSelectDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Sizes are given in twips, 15 to a pixel.
constexpr int px(int twips) { return twips / 15; }

// Positions on a section's page. The page starts below the tab strip, which takes the first
// 360 twips of the tab's height.
constexpr int kStrip = 360;
// Each position subtracts the strip before converting, so the description sits px(360) = 24 pixels
// down the page.
constexpr int kDescriptionTop = px(720 - kStrip);
// Rules at 64 and 120 pixels and buttons at 80 and 136, so each button row sits 16 pixels below
// its rule.
constexpr int kRuleTop[2] = {px(1320 - kStrip), px(2160 - kStrip)};
constexpr int kButtonTop[2] = {px(1560 - kStrip), px(2400 - kStrip)};
constexpr int kButtonLeft = px(240);
// Buttons are 105 by 29 pixels (1575 by 440 twips, with 440 / 15 truncated).
constexpr int kButtonWidth = px(1575);
constexpr int kButtonHeight = px(440);
// Labels start at 144 pixels, to the right of the button column, which ends at 16 + 105.
constexpr int kLabelLeft = px(2160);
constexpr int kPageWidth = 660;
// The bottom of the second button (136 + 29) plus a 24-pixel margin: 189 pixels.
constexpr int kPageHeight = kButtonTop[1] + kButtonHeight + 24;

// Shared by every Reports button, whose description in the buttons table is null.
const QString kReportsText = QStringLiteral(
    "A variety of reports which provide detailed information and concise summaries of your data.");

// While a long command runs the pointer shows busy (the prompt shows the normal one while a
// message or question is up).
class BusyPointer {
public:
    // Held for a scope; copying is deleted so that each busy(true) is matched by exactly one
    // busy(false).
    BusyPointer() { prompt().busy(true); }
    ~BusyPointer() { prompt().busy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The test-record generator's progress: the first label (given once the count is known) starts
// the visible part of the command: the menu is disabled, the progress window shows and the
// pointer is busy.
class GeneratorProgress : public IProgress {
public:
    // link is held by reference and must outlive this object, as in GenerateRecords, where it is
    // declared first.
    GeneratorProgress(frmMenu* menu, ProgressLink& link) : m_menu(menu), m_link(link) {}
    // The destructor finishes too, so the menu is re-enabled even when the run leaves by an
    // exception.
    ~GeneratorProgress() override { finish(); }

    double Progress() const override { return m_link.Progress(); }
    // Fractions go through the menu's Gen_Progress, which also lets events run.
    void setProgress(double fraction) override { m_menu->Gen_Progress(fraction); }
    QString Label() const override { return m_link.Label(); }
    void setLabel(const QString& text) override
    {
        // Only the first label disables the menu; later labels only update the window.
        if (!m_started) {
            m_started = true;
            m_menu->setEnabled(false);
        }
        frmProgress* w = m_link.window();
        w->setLabel(text);
        w->show();
        // One BusyPointer for the whole run, however many labels arrive.
        if (!m_busy) m_busy = std::make_unique<BusyPointer>();
    }
    void finish()
    {
        m_busy.reset();
        m_link.unload();
        if (m_started) m_menu->setEnabled(true);
        m_started = false;
    }

private:
    frmMenu* m_menu;
    ProgressLink& m_link;
    bool m_started = false;
    std::unique_ptr<BusyPointer> m_busy;
};

} // namespace

frmMenu::frmMenu(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Quorvel Menu"));
    buildWindow();
    buildPopups();
    // Wide enough for a page plus 40 pixels on each side.
    resize(kPageWidth + 80, 480);
    // F1 shows the menu's own page; the help buttons show the contents.
    HelpWindow::AddHelpKey(this, QStringLiteral("menu.html"));
    // Form_Load runs after buildWindow and buildPopups because it looks entries, buttons and
    // labels up by name and index and uses them without null checks.
    Form_Load();
}

frmMenu::~frmMenu()
{
    // Disconnecting keeps the watched screen's destroyed signal from reaching OtherForm_Unload on
    // a menu that is being destroyed.
    m_closing = true;
    QObject::disconnect(m_otherFormUnload);
}

// ---- The window ---------------------------------------------------------------------------

void frmMenu::buildWindow()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    Header = new aMenuHeader(central);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(QStringLiteral("Main Menu"));

    Tabs = new QTabWidget(central);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setFont(QFont(QStringLiteral("Verdana"), 8));
    Tabs->setUsesScrollButtons(false);

    // Arguments: tab index, caption (& marks the Alt key and && shows a literal &), the optButton
    // indexes of the Data Entry and Reports rows, the section text and its lblDescription index.
    // The button indexes are not in tab order; Chart uses 4 and 15, and popups are matched to
    // buttons by these indexes.
    buildSection(0, QStringLiteral(" &Cashbook "), 0, 1,
                 QStringLiteral("This is the main entry area for all transactions, including income and payments. "
                                "All cash flow is controlled through this transactions screen."),
                 80);
    buildSection(1, QStringLiteral(" &Debtors "), 2, 3,
                 QStringLiteral("All the features in this section are related to the debtors' transactions. These "
                                "are usually persons or companies who purchase good or services from you."),
                 91);
    buildSection(2, QStringLiteral(" Cred&itors "), 5, 6,
                 QStringLiteral("All the features in this section are related to the creditors' transactions. These "
                                "are usually persons or companies who provide good or services for your business."),
                 92);
    buildSection(3, QStringLiteral(" &BAS && IAS "), 9, 10,
                 QStringLiteral("All the features in this section are related to the BAS and IAS tax forms. For "
                                "help with completing these forms, visit the Australian Taxation Office's web site "
                                "at www.ato.gov.au."),
                 95);
    buildSection(4, QStringLiteral(" Char&t "), 4, 15,
                 QStringLiteral("All the features in this section are related to the accounting setup of your "
                                "company, including tax rates, accounts and balances."),
                 90);
    buildSection(5, QStringLiteral(" E&xport "), 7, 8,
                 QStringLiteral("This section allows you to export some of the reports to Microsoft Word\u00ae or "
                                "Microsoft Excel\u00ae for publishing or further analysis."),
                 93);
    buildSection(6, QStringLiteral(" &Settings "), 11, 12,
                 QStringLiteral("The features in this section allows you to change the various configurable options "
                                "of the software system."),
                 94);
    // Help's two buttons, 13 and 14, have no popup; optButton_Click sends them to ShowHelp.
    buildSection(7, QStringLiteral(" &Help "), 13, 14, QStringLiteral("Software Support Hotline (charges apply)"), 98);

    // The support numbers beside the hotline line of the Help section.
    QWidget* helpPage = Tabs->widget(7);
    // The hotline text stays on one line, leaving room for the numbers placed at kLabelLeft + 180.
    lblDescription[98]->setWordWrap(false);
    lblDescription[98]->setGeometry(kButtonLeft, kDescriptionTop - 20, 300, kRuleTop[0] - kDescriptionTop + 12);
    const QStringList numbers{QStringLiteral("Telephone: (02) 5550 1234"), QStringLiteral("Facsimile: (02) 5550 1235")};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(numbers[i], helpPage);
        l->setObjectName(QStringLiteral("lblDescription_%1").arg(99 + i));
        // The numbers are stacked 18 pixels apart and stored as lblDescription 99 and 100, after
        // the section texts.
        l->setGeometry(kLabelLeft + 180, kDescriptionTop - 4 + i * 18, kPageWidth - kLabelLeft - 196, 18);
        lblDescription[99 + i] = l;
    }

    // Captions and descriptions by optButton index; a null description means the shared reports
    // text.
    const struct {
        int index;
        const char* caption;
        const char* description;
    } buttons[] = {
        {0, "Data &Entry", "Data-entry screens for cashbook information."},
        {1, "&Reports", nullptr},
        {2, "Data &Entry", "Data-entry screens for debtor-related information, such as customer records and invoices."},
        {3, "&Reports", nullptr},
        {5, "Data &Entry",
         "Data-entry screens for creditor-related information, such as supplier records and invoices."},
        {6, "&Reports", nullptr},
        {9, "Data &Entry",
         "Data-entry screens for tax-related information, such as the master tax table and tax form rules."},
        {10, "&Reports", nullptr},
        {4, "Data &Entry",
         "Here you can configure parameters relating to your chart of accounts, business operation and accounting "
         "situation."},
        {15, "&Reports", nullptr},
        {7, "Excel/CSV",
         "Export data to a spreadsheet or text file for analysis and/or integration with other accounting packages."},
        {8, "&Med. Director", "Transfer data between Quorvel and Medical Director."},
        {11, "&Application", "Here you can change the business and application settings."},
        {12, "&Maintenance", "This menu contains administration tools to configure and maintain your database."},
        {13, "&Quick Start", "Brief explanations and instructions to get you started quickly and easily."},
        {14, "&Online Help",
         "Complete documentation, explanations and instructional videos to explain all aspects of the the software."},
    };
    // Runs after every buildSection call, which created the buttons and labels indexed here.
    for (const auto& b : buttons) {
        optButton[b.index]->setText(QString::fromUtf8(b.caption));
        lblDescription[b.index]->setText(b.description ? QString::fromUtf8(b.description) : kReportsText);
    }

    Info = new QFrame(central);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setFrameShape(QFrame::NoFrame);
    Info->setAutoFillBackground(true);
    auto* infoLayout = new QVBoxLayout(Info);
    infoLayout->setContentsMargins(12, 6, 12, 6);
    infoLayout->setSpacing(2);
    // The first, bold label starts empty; Form_Load fills it with the version text.
    const QStringList notices{
        QString(),
        QStringLiteral("Copyright \u00a9 Quorvel. All rights reserved."),
        QStringLiteral("This program is protected by copyright law. Unauthorised reproduction or distribution of "
                       "this program, or any part of it, is not permitted.")};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(notices[i], Info);
        l->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        l->setWordWrap(true);
        if (i == 0) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        infoLayout->addWidget(l);
        lblInfo << l;
    }
}

// Fills one fixed-size page with the section text on top and then two rows, each with a rule, a
// checkable button and a description label. Index first goes to the upper row and second to the
// lower, and rule names count two per tab, so tab 3 gets fra3D_6 and fra3D_7.
void frmMenu::buildSection(int tab, const QString& caption, int first, int second, const QString& description,
                           int descriptionIndex)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab_%1").arg(tab));
    page->setFixedSize(kPageWidth, kPageHeight);

    auto* sectionText = new QLabel(description, page);
    sectionText->setObjectName(QStringLiteral("lblDescription_%1").arg(descriptionIndex));
    sectionText->setWordWrap(true);
    sectionText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sectionText->setGeometry(kButtonLeft, kDescriptionTop - 20, kPageWidth - 2 * kButtonLeft,
                             kRuleTop[0] - kDescriptionTop + 12);
    lblDescription[descriptionIndex] = sectionText;

    for (int row = 0; row < 2; ++row) {
        auto* rule = new QFrame(page);
        rule->setObjectName(QStringLiteral("fra3D_%1").arg(tab * 2 + row));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        rule->setGeometry(kButtonLeft, kRuleTop[row], kPageWidth - 2 * kButtonLeft, 2);

        const int index = row == 0 ? first : second;
        // optButton grows to 16 slots the first time an index does not fit; the indexes used run
        // from 0 to 15.
        if (optButton.size() <= index) optButton.resize(16);
        auto* button = new QPushButton(page);
        button->setObjectName(QStringLiteral("optButton_%1").arg(index));
        // Checkable so the button stays down while its popup is open; optButton_Click releases it.
        button->setCheckable(true);
        QFont f(QStringLiteral("Verdana"), 8);
        f.setBold(true);
        button->setFont(f);
        button->setGeometry(kButtonLeft, kButtonTop[row], kButtonWidth, kButtonHeight);
        // index is captured by value, so each button opens its own popup.
        connect(button, &QPushButton::clicked, this, [this, index] { optButton_Click(index); });
        optButton[index] = button;

        auto* label = new QLabel(page);
        label->setObjectName(QStringLiteral("lblDescription_%1").arg(index));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The label starts 6 pixels higher and is 12 taller than the button, so its text centres
        // on the button.
        label->setGeometry(kLabelLeft, kButtonTop[row] - 6, kPageWidth - kLabelLeft - kButtonLeft, kButtonHeight + 12);
        lblDescription[index] = label;
    }
    // Pages are added in call order, so page i is the section built with tab i.
    Tabs->addTab(page, caption);
}

void frmMenu::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Positions depend on the central widget's size, so every resize recomputes them.
    layoutTabs();
}

// Header across the top, the info strip along the bottom, the sections centred between.
void frmMenu::layoutTabs()
{
    // Tabs is null until buildWindow has run, and a minimised window has no size worth laying out.
    if (!Tabs || isMinimized()) return;
    QWidget* central = centralWidget();
    const int w = central->width();
    const int h = central->height();
    const int headerHeight = Header->sizeHint().height();
    Header->setGeometry(0, 0, w, headerHeight);
    const int infoHeight = Info->sizeHint().height();
    Info->setGeometry(0, h - infoHeight, w, infoHeight);
    // The pages have a fixed size: the control is a page plus its tab strip and frame.
    const QSize tabs(kPageWidth + 4, kPageHeight + Tabs->tabBar()->sizeHint().height() + 4);
    Tabs->resize(tabs);
    // Centred in the height left after the header, then moved down px(300) = 20 pixels: with h
    // 460, header 40 and tabs 217, top is 101.5 + 20 = 121.5, which becomes 121. The info strip's
    // height is not subtracted.
    const float top = float(h - headerHeight - tabs.height()) / 2.0f + float(px(300));
    // A 740-pixel width gives (740 - 664) / 2 = 38.
    const float left = float(w - tabs.width()) / 2.0f;
    Tabs->move(int(left), int(top));
}

// ---- Popups -------------------------------------------------------------------------------

QMenu* frmMenu::addPopup(int index, const QString& caption)
{
    // The menu and its action share the name mnuPopup_n.
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(QStringLiteral("mnuPopup_%1").arg(index));
    menu->menuAction()->setObjectName(QStringLiteral("mnuPopup_%1").arg(index));
    // Every popup refreshes all entry states just before it shows, so registrations made after
    // start-up take effect.
    connect(menu, &QMenu::aboutToShow, this, &frmMenu::RefreshEntryStates);
    // m_popups grows to 16 slots on first use; slots 13 and 14 stay empty.
    if (m_popups.size() <= index) m_popups.resize(16);
    m_popups[index] = menu;
    return menu;
}

QAction* frmMenu::addEntry(QMenu* menu, const QString& name, const QString& caption)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(name);
    // Entries are found later by this name; Form_Load and RefreshEntryStates expect every name
    // they use to have been added here.
    m_entries.insert(name, action);
    return action;
}

QAction* frmMenu::addScreenEntry(QMenu* menu, const QString& name, const QString& caption, const QString& screen,
                                 Open mode, std::optional<InvoiceLedger::Ledger> ledger)
{
    QAction* action = addEntry(menu, name, caption);
    // Recorded so RefreshEntryStates can enable the entry from the screen's registration and open
    // mode.
    m_screenEntries.append({action, screen, mode});
    // screen, mode and ledger are copied into the lambda, and the ledger is passed on only when
    // one is set.
    connect(action, &QAction::triggered, this, [this, screen, mode, ledger] { OpenScreen(screen, mode, ledger); });
    return action;
}

QMenu* frmMenu::addSubmenu(QMenu* menu, const QString& name, const QString& caption)
{
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    // The submenu's own action is the entry, so hiding or disabling it affects the whole submenu.
    m_entries.insert(name, sub->menuAction());
    return sub;
}

QAction* frmMenu::addReportEntry(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = addEntry(menu, name, caption);
    // The entry's object name is also the report name that m_reports runs.
    connect(action, &QAction::triggered, this, [this, name] { m_reports.Run(name); });
    return action;
}

void frmMenu::buildPopups()
{
    // Cashbook
    QMenu* m = addPopup(0, QStringLiteral("Cashbook Transactions"));
    // Open::Single reuses an open window of that screen; Open::New opens another window each time.
    addScreenEntry(m, "mnuBTransactions", "&Transactions data entry", "frmTransactions", Open::Single);
    addScreenEntry(m, "mnuBTimesheet", "&Appointments", "frmTimesheet", Open::Single);
    QAction* budget = addEntry(m, "mnuBBudget", "&Budget sheet");
    // Budget is added to the availability list by hand because its handler opens the screen with
    // the busy pointer on.
    m_screenEntries.append({budget, "frmBudget", Open::New});
    connect(budget, &QAction::triggered, this, [this] { OpenScreen("frmBudget", Open::New, std::nullopt, true); });
    m->addSeparator();
    addScreenEntry(m, "mnuBChequeBatches", "&Cheque batches", "frmChequeBatches", Open::New);
    m->addSeparator();
    QAction* importNew = addEntry(m, "mnuBImportNew", "&Import bank statement");
    // The import is enabled when frmWorksheets could open, but it runs its own handler, which may
    // leave the screen hidden.
    m_screenEntries.append({importNew, "frmWorksheets", Open::Single});
    connect(importNew, &QAction::triggered, this, &frmMenu::mnuBImportNew_Click);
    addScreenEntry(m, "mnuBImportStatement", "&View imported bank statements", "frmWorksheets", Open::Single);

    m = addPopup(1, QStringLiteral("Cashbook Reports"));
    addReportEntry(m, "mnuBMedicalScheduleReport", "&Appointment schedule");
    addReportEntry(m, "mnuBProfitLossBalanceSheet", "&Profit and loss statement && balance sheet");
    // The separate profit and loss and balance sheet reports stay hidden behind the combined
    // entry.
    addReportEntry(m, "mnuBProfitLoss", "&Profit and loss statement")->setVisible(false);
    addReportEntry(m, "mnuBBalanceSheet", "&Balance sheet")->setVisible(false);
    addReportEntry(m, "mnuBMedicalIncomeReport", "Medical &income report");
    m->addSeparator();
    QMenu* charts = addSubmenu(m, "mnuBCharts", "Cha&rts");
    // && shows a literal & in the caption.
    addReportEntry(charts, "mnuBChartIncome", "P&&L Income distribution");
    addReportEntry(charts, "mnuBChartExpenses", "P&&L Expense distributions");
    addReportEntry(charts, "mnuBChartExpensesFraction", "Expense distribution as fraction of sales");
    m->addSeparator();
    addReportEntry(m, "mnuBBudgetReport", "Bud&get sheet");
    addReportEntry(m, "mnuBCashbookReport", "&Cashbook report");
    addReportEntry(m, "mnuBBankStatement", "Bank reconciliation &statement");
    addReportEntry(m, "mnuBDepreciation", "&Depreciation schedule");
    QMenu* payments = addSubmenu(m, "mnuBPaymentReports", "Pay&ment reports");
    addReportEntry(payments, "mnuBChequeSummary", "&Cheque");
    addReportEntry(payments, "mnuBCreditCardSummary", "C&redit Card");
    addReportEntry(payments, "mnuBBpaySummary", "&B-Pay");
    addReportEntry(m, "mnuBWagesReport", "&Wages report");
    addReportEntry(m, "mnuBWithholdingReport", "Withholding Ta&x Contractors report");
    m->addSeparator();
    addReportEntry(m, "mnuBTrialBalanceSummary", "Trial Balance summar&y");
    addReportEntry(m, "mnuBTrailBalanceReport", "&Trial Balance report");
    addReportEntry(m, "mnuBAudit", "A&udit trail");
    addReportEntry(m, "mnuBGeneralLedgerReport", "General &Ledger report");

    // Debtors
    m = addPopup(2, QStringLiteral("Debtor Data"));
    addScreenEntry(m, "mnuDInvoices", "&Invoices", "frmInvoices", Open::New, InvoiceLedger::Ledger::Debtors);
    addScreenEntry(m, "mnuDInvoiceTemplates", "Invoice &templates", "frmInvoiceTemplates", Open::New, InvoiceLedger::Ledger::Debtors);
    addScreenEntry(m, "mnuDQuotes", "&Quotations", "frmQuotes", Open::New, InvoiceLedger::Ledger::Debtors);

    m = addPopup(3, QStringLiteral("Debtor Reports"));
    addReportEntry(m, "mnuDTaxReport", "&GST report");
    addReportEntry(m, "mnuDStatement", "Debtor &statement");
    addReportEntry(m, "mnuDAgedReport", "&Aged debtor summary");
    addReportEntry(m, "mnuDDueInvoices", "&Overdue debtor invoices");

    // Chart
    m = addPopup(4, QStringLiteral("Chart Data Entry"));
    addScreenEntry(m, "mnuBAccounts", "Chart of &accounts", "frmAccounts", Open::New);
    addScreenEntry(m, "mnuBPrices", "&Schedule of fees", "frmPrices", Open::Single);
    m->addSeparator();
    addScreenEntry(m, "mnuBOpeningsBalances", "&Opening balances", "frmOpeningBalances", Open::New);
    addScreenEntry(m, "mnuBAccountRules", "&Trial balance rules", "frmAccountRules", Open::New);
    m->addSeparator();
    addScreenEntry(m, "mnuTTaxCodes", "Tax &codes", "frmTaxCodes", Open::New);

    // Creditors
    m = addPopup(5, QStringLiteral("Creditor Data"));
    addScreenEntry(m, "mnuCInvoices", "&Invoices", "frmInvoices", Open::New, InvoiceLedger::Ledger::Creditors);
    addScreenEntry(m, "mnuCInvoiceTemplates", "Invoice &templates", "frmInvoiceTemplates", Open::New, InvoiceLedger::Ledger::Creditors);
    addScreenEntry(m, "mnuCPurchaseOrders", "&Purchase orders", "frmPurchaseOrders", Open::New, InvoiceLedger::Ledger::Creditors);
    m->addSeparator();
    addScreenEntry(m, "mnuCLoanSchedules", "&Loan schedules", "frmLoanSchedules", Open::New, InvoiceLedger::Ledger::Creditors);

    m = addPopup(6, QStringLiteral("Creditor Reports"));
    addReportEntry(m, "mnuCTaxReport", "&GST report");
    addReportEntry(m, "mnuCStatement", "Creditor &statement");
    addReportEntry(m, "mnuCAgedReport", "&Aged creditor summary");

    // Export
    m = addPopup(7, QStringLiteral("Export To Excel"));
    // The flag chooses between the cashbook CSV and the bank reconciliation CSV.
    connect(addEntry(m, "mnuXCashbookCSV", "Export cashbook to CS&V"), &QAction::triggered, this,
            [] { ExportCashbookCSV(false); });
    connect(addEntry(m, "mnuXBankRecCSV", "Export bank reconciliation statement to CSV"), &QAction::triggered, this,
            [] { ExportCashbookCSV(true); });
    m->addSeparator();
    connect(addEntry(m, "mnuXCashbook", "Export &cashbook to Excel"), &QAction::triggered, this,
            &frmMenu::mnuXCashbook_Click);
    connect(addEntry(m, "mnuXBasCalcXL", "Export &BAS  calculations to Excel"), &QAction::triggered, this,
            &frmMenu::mnuXBasCalcXL_Click);

    m = addPopup(8, QStringLiteral("Medical Director"));
    connect(addEntry(m, "mnuXImportPatientsMD", "Import patient details"), &QAction::triggered, this,
            &frmMenu::mnuXImportPatientsMD_Click);

    // BAS & IAS
    m = addPopup(9, QStringLiteral("Tax Data"));
    QAction* rules = addEntry(m, "mnuTTaxFormRules", "&BAS && IAS account selection");
    // Availability follows frmTaxformRules, while the handler asks for confirmation before opening
    // it.
    m_screenEntries.append({rules, "frmTaxformRules", Open::New});
    connect(rules, &QAction::triggered, this, &frmMenu::mnuTTaxFormRules_Click);

    m = addPopup(10, QStringLiteral("Tax Reports"));
    addReportEntry(m, "mnuTBASReport", "&Business activity statement (BAS)");
    addReportEntry(m, "mnuTIASReport", "&Instalment activity statement (IAS)");
    addReportEntry(m, "mnuTCalculations", "&Calculation sheet");

    // Settings
    m = addPopup(11, QStringLiteral("Application Settings"));
    addScreenEntry(m, "mnuUSettings", "&Business details", "frmSettings", Open::New);
    addScreenEntry(m, "mnuUOptions", "&Application settings", "frmOptions", Open::New);
    addScreenEntry(m, "mnuUTaxRates", "&Tax rates", "frmTaxRates", Open::New)->setVisible(false);
    m->addSeparator();
    m_templateMenu = addSubmenu(m, "mnuUTemplates", "&Templates");
    // One handler serves the whole template submenu, whose entries BuildTemplateMenu rebuilds; the
    // triggered action tells which template was chosen.
    connect(m_templateMenu, &QMenu::triggered, this, &frmMenu::mnuUTemplate_Click);
    addScreenEntry(m, "mnuUNumbers", "&Starting numbers", "frmNumbers", Open::New);
    m->addSeparator();
    connect(addEntry(m, "mnuUNewPeriod", "Start a new accounting &period"), &QAction::triggered, this,
            &frmMenu::mnuUNewPeriod_Click);

    m = addPopup(12, QStringLiteral("Maintenance"));
    addScreenEntry(m, "mnuUUsers", "&User permissions", "frmUsers", Open::New);
    m->addSeparator();
    // Each data-file command is routed by its entry name through RunDataFileCommand, and a
    // separator follows the optimise entry.
    const QList<QPair<const char*, const char*>> fileCommands{
        {"mnuUNewDatabase", "New database"},
        {"mnuULoadDatabase", "Load database"},
        {"mnuUClearDatabase", "Clear database"},
        {"mnuUCompactDatabase", "Optimise current database"},
        {"mnuUBackup", "&Backup database"},
        {"mnuURestore", "&Restore from backup"}};
    for (const auto& [name, caption] : fileCommands) {
        const QString entryName = QString::fromLatin1(name);
        connect(addEntry(m, entryName, QString::fromUtf8(caption)), &QAction::triggered, this,
                [this, entryName] { RunDataFileCommand(entryName); });
        if (entryName == QLatin1String("mnuUCompactDatabase")) m->addSeparator();
    }
    // value() would give null for an unknown name; this name was added just above.
    m_entries.value("mnuUClearDatabase")->setVisible(false);
    m->addSeparator();
    addEntry(m, "mnuUSynchMD", "Synchronise with Medical Director"); // does nothing
    // The separator before the generator entries is hidden along with them.
    m->addSeparator()->setVisible(false);
    connect(addEntry(m, "mnuUGenerateTransactions", "Generate random transactions"), &QAction::triggered, this,
            [this] { GenerateRecords(false); });
    connect(addEntry(m, "mnuUGenerateInvoices", "Generate random invoices"), &QAction::triggered, this,
            [this] { GenerateRecords(true); });
    m_entries.value("mnuUGenerateTransactions")->setVisible(false);
    m_entries.value("mnuUGenerateInvoices")->setVisible(false);

    // Chart reports
    m = addPopup(15, QStringLiteral("Chart Reports"));
    addReportEntry(m, "mnuBAccountList", "Chart of &accounts summary");
}

QAction* frmMenu::entry(const QString& name) const { return m_entries.value(name); }

// Null for indexes without a popup, such as 13 and 14, and for any index outside the list.
QMenu* frmMenu::popup(int index) const { return index >= 0 && index < m_popups.size() ? m_popups[index] : nullptr; }

// ---- Load ---------------------------------------------------------------------------------

void frmMenu::Form_Load()
{
    // Font settings apply to the whole window; OtherForm_Unload applies them again after
    // frmOptions closes.
    ApplyFontSettings(this);

    const bool medical = services().medicalEdition;
    // These entries show only in the medical edition, as do button 8 and its label.
    for (const char* name : {"mnuBTimesheet", "mnuBPrices", "mnuBMedicalIncomeReport", "mnuBMedicalScheduleReport"})
        m_entries.value(name)->setVisible(medical);
    m_entries.value("mnuBProfitLossBalanceSheet")->setVisible(true);
    optButton[8]->setVisible(medical);
    lblDescription[8]->setVisible(medical);
    m_entries.value("mnuUSynchMD")->setVisible(false);

    Tabs->setCurrentIndex(0);
    lblInfo[0]->setText(MenuCommands::VersionText());

    BuildTemplateMenu();
    MenuCommands::RunLoadSteps();
    // Whether the appointment book should open by itself; showEvent acts on it after the first
    // show.
    m_timesheetPending = MenuCommands::StartupTimesheetPending(medical);
    // States are set here and again before each popup shows.
    RefreshEntryStates();
    layoutTabs();
}

void frmMenu::BuildTemplateMenu()
{
    // The previous template entries are removed and deleted first, so the submenu can be rebuilt
    // after a data-file change.
    for (QAction* a : mnuUTemplate) {
        m_templateMenu->removeAction(a);
        delete a;
    }
    mnuUTemplate.clear();
    QList<MenuCommands::TemplateEntry> templates;
    // If the read fails, templates stays empty and the placeholder below is shown.
    MenuCommands::Guard(QStringLiteral("The text templates could not be read."), [&] { templates = MenuCommands::Templates(); });
    m_hasTemplates = !templates.isEmpty();
    // The placeholder has an empty Type and is disabled, because m_hasTemplates is false.
    if (templates.isEmpty()) templates.append({QString::fromLatin1(MenuCommands::NoTemplatesCaption), QString()});
    for (int i = 0; i < templates.size(); ++i) {
        // A template's name is shown as it is: an "&" in it is no mnemonic.
        QString caption = templates[i].Name;
        // For example, "Terms & notes" becomes "Terms && notes".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_templateMenu->addAction(caption);
        a->setObjectName(QStringLiteral("mnuUTemplate_%1").arg(i));
        // The Type rides on the action, and mnuUTemplate_Click passes it to the editor's setKey.
        a->setData(templates[i].Type);
        a->setEnabled(m_hasTemplates);
        mnuUTemplate << a;
    }
}

void frmMenu::RefreshEntryStates()
{
    for (const ScreenEntry& e : m_screenEntries) e.action->setEnabled(screenAvailable(e.screen, e.mode));
    const CommandRegistry& commands = services().commands;
    m_entries.value("mnuBImportNew")->setEnabled(screenAvailable("frmWorksheets", Open::Single));
    // Commands registered by other parts of the program decide these entries; without a command,
    // the entry stays disabled.
    m_entries.value("mnuUNewPeriod")->setEnabled(commands.has(CommandKeys::StartNewPeriod));
    m_entries.value("mnuXBasCalcXL")->setEnabled(commands.has(CommandKeys::ExportToExcel));
    // The patient import belongs to the medical program: elsewhere the entry is not offered at all.
    m_entries.value("mnuXImportPatientsMD")->setEnabled(commands.has(CommandKeys::ImportMDPatients));
    m_entries.value("mnuXImportPatientsMD")->setVisible(commands.has(CommandKeys::ImportMDPatients));
    m_entries.value("mnuUSynchMD")->setEnabled(false);
    // Report names with no entry in this menu are skipped by the null check.
    for (const QString& entry : ReportCommands::Entries())
        if (QAction* a = m_entries.value(entry)) a->setEnabled(ReportCommands::Available(entry, services().reportBuilders, services().chartBuilders));
    const bool editor = WindowRegistry::instance().hasScreen(QStringLiteral("frmEditTemplate"));
    // Template entries need both real templates and a registered editor screen.
    for (QAction* a : mnuUTemplate) a->setEnabled(m_hasTemplates && editor);
}

bool frmMenu::screenAvailable(const QString& screen, Open mode) const
{
    const WindowRegistry& registry = WindowRegistry::instance();
    // A screen counts as available when it can be created or, for Single entries, when a window of
    // it is already open without a registered factory.
    return registry.hasScreen(screen) || (mode == Open::Single && registry.find(screen));
}

void frmMenu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_activated) return;
    m_activated = true;
    // Only the first show gets here, so later shows after a screen closes do not reopen the
    // appointments; the opening is queued to run after this show is processed.
    if (!m_timesheetPending) return;
    // The appointment book opens once the menu is on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_timesheetPending) return;
            m_timesheetPending = false;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The menu is disabled and events run so the busy state is painted before the screen
            // opens; the entry is triggered only when RefreshEntryStates left it enabled.
            setEnabled(false);
            QCoreApplication::processEvents();
            if (QAction* a = m_entries.value("mnuBTimesheet"); a && a->isEnabled()) a->trigger();
            setEnabled(true);
            QApplication::restoreOverrideCursor();
        },
        Qt::QueuedConnection);
}

// ---- Section buttons ----------------------------------------------------------------------

void frmMenu::PreparePopup(int index)
{
    // Only the tax reports popup (index 10) needs preparing: its BAS and IAS entries show
    // according to the stored settings, which are read again each time.
    if (index != 10) return;
    QString bas;
    QString ias;
    // If reading fails, bas and ias stay empty and ShowsTaxFormEntry decides on empty text.
    MenuCommands::Guard(QStringLiteral("The tax form settings could not be read."), [&] {
        bas = env().GetSetting(QStringLiteral("BASReporting"));
        ias = env().GetSetting(QStringLiteral("IASReporting"));
    });
    m_entries.value("mnuTBASReport")->setVisible(MenuCommands::ShowsTaxFormEntry(bas));
    m_entries.value("mnuTIASReport")->setVisible(MenuCommands::ShowsTaxFormEntry(ias));
}

void frmMenu::optButton_Click(int index)
{
    QPushButton* button = optButton[index];
    // Help buttons have no popup, and they are unchecked at once so they never stay down.
    if (index == 13 || index == 14) {
        // The help buttons open the help, from the mouse or the keyboard.
        button->setChecked(false);
        ShowHelp();
        return;
    }
    QMenu* menu = popup(index);
    // A button without a popup is only released.
    if (!menu) {
        button->setChecked(false);
        return;
    }
    PreparePopup(index);
    QLabel* label = lblDescription.value(index);
    // The popup opens 4 pixels right of the button, over the label, so the label is hidden while
    // it is open.
    if (label) label->hide();
    const QPoint at = button->mapToGlobal(QPoint(button->width() + 4, -1));
    // exec blocks, and an entry may close or destroy this window meanwhile, so its widgets are
    // touched only if it still exists.
    QPointer<frmMenu> alive(this);
    menu->exec(at);
    if (!alive) return;
    if (label) label->show();
    button->setChecked(false);
}

void frmMenu::ShowHelp()
{
    const QString path = MenuCommands::HelpIndexPath();
    // When the help index is not a file, an explanation is shown instead of opening the help.
    if (!QFileInfo(path).isFile()) {
        prompt().msgBox(this, MenuCommands::HelpMissingText(path), int(MsgBox::Information), QStringLiteral("Help"));
        return;
    }
    if (!HelpWindow::ShowHelp(path))
        prompt().msgBox(this, QStringLiteral("The help could not be opened."), int(MsgBox::Exclamation),
                        QStringLiteral("Help"));
}

// ---- Screens ------------------------------------------------------------------------------

QWidget* frmMenu::OpenScreen(const QString& screen, Open mode, std::optional<InvoiceLedger::Ledger> ledger, bool busy)
{
    WindowRegistry& registry = WindowRegistry::instance();
    std::unique_ptr<BusyPointer> pointer;
    // With busy set, the pointer shows busy while the screen is made; it is released before any
    // failure message and before the menu hides.
    if (busy) pointer = std::make_unique<BusyPointer>();
    QWidget* w = nullptr;
    const auto open = [&] {
        // Single reuses an open window of the screen. Otherwise create runs, and it may give null,
        // as the users screen does for a user who may not edit users.
        if (mode == Open::Single) w = registry.find(screen);
        if (!w) w = registry.create(screen);
        if (!w) return;
        // Only screens implementing ILedgerScreen get the ledger, and only when one was given.
        if (auto* documents = As<ILedgerScreen>(w); documents && ledger) documents->setLedger(*ledger);
        // The screen is watched before it shows, so its destruction brings the menu back.
        setOtherForm(w);
        w->show();
        w->raise();
        w->activateWindow();
    };
    // On a failure the half-opened window is closed and w cleared, so the menu stays visible and
    // null is returned.
    if (!Guarded::Run(open, [&](const Guarded::Failure& failure) {
            pointer.reset();
            MenuCommands::ReportFailure(QStringLiteral("The screen could not be opened."), failure.description);
            if (w) w->close();
            w = nullptr;
        }) || !w)
        return nullptr;
    pointer.reset();
    // The menu hides while the screen is open; OtherForm_Unload shows it again.
    hide();
    return w;
}

void frmMenu::setOtherForm(QWidget* screen)
{
    // Reopening the same window keeps the existing watch.
    if (m_otherForm == screen) return;
    // Only one screen is watched, so closing an earlier one no longer shows the menu.
    QObject::disconnect(m_otherFormUnload);
    m_otherForm = screen;
    const QString name = screen->objectName();
    // The name is taken now, while the screen is whole, and passed to OtherForm_Unload.
    m_otherFormUnload = connect(screen, &QObject::destroyed, this, [this, name] { OtherForm_Unload(name); });
}

void frmMenu::OtherForm_Unload(const QString& screenName)
{
    m_otherForm = nullptr;
    // When the menu itself is closing, it stays hidden.
    if (m_closing) return;
    // frmOptions may have changed the font settings, so they are applied again.
    if (screenName == QLatin1String("frmOptions")) ApplyFontSettings(this);
    show();
    raise();
    activateWindow();
}

void frmMenu::mnuBImportNew_Click()
{
    WindowRegistry& registry = WindowRegistry::instance();
    QWidget* w = registry.find(QStringLiteral("frmWorksheets"));
    const bool created = !w;
    if (!w) w = registry.create(QStringLiteral("frmWorksheets"));
    if (!w) return;
    auto* import = As<IStatementImport>(w);
    // A window without IStatementImport counts as not added.
    const bool added = import && import->Add();
    // A cancelled import leaves the screen as it was: one made for it stays loaded and hidden
    // until a menu command shows it.
    if (!added) {
        if (created) w->hide();
        return;
    }
    // OpenScreen finds the same window because the mode is Single, shows it and hides the menu.
    OpenScreen(QStringLiteral("frmWorksheets"), Open::Single);
}

void frmMenu::mnuTTaxFormRules_Click()
{
    if (!MenuCommands::ConfirmTaxFormRules()) return;
    OpenScreen(QStringLiteral("frmTaxformRules"), Open::New);
}

void frmMenu::mnuUNewPeriod_Click()
{
    const auto startNewPeriod = services().commands.get(CommandKeys::StartNewPeriod);
    if (!startNewPeriod) return;
    // Guard runs the command under this failure text, and the opening balances screen opens
    // afterwards.
    MenuCommands::Guard(QStringLiteral("The new accounting period could not be started."), startNewPeriod);
    OpenScreen(QStringLiteral("frmOpeningBalances"), Open::New);
}

void frmMenu::mnuUTemplate_Click(QAction* entry)
{
    // The placeholder entry is also in mnuUTemplate, so m_hasTemplates is what refuses it.
    if (!mnuUTemplate.contains(entry) || !m_hasTemplates) return;
    // Each choice creates a new editor; the menu stays visible, as this path does not go through
    // OpenScreen.
    QWidget* editor = WindowRegistry::instance().create(QStringLiteral("frmEditTemplate"));
    if (!editor) return;
    // setKey loads the row; an editor without ITemplateEditor is shown without a template.
    if (auto* templates = As<ITemplateEditor>(editor)) templates->setKey(entry->data().toString());
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// ---- Commands -----------------------------------------------------------------------------

void frmMenu::mnuXCashbook_Click()
{
    // The menu is disabled so no other command can start while the export's dialogs and progress
    // run.
    setEnabled(false);
    frmExport::ExportCashbookXL(QStringLiteral("Cashbook"), this);
    setEnabled(true);
}

void frmMenu::mnuXBasCalcXL_Click() { MenuCommands::ExportBasCalculations(m_reports.CurrentOptions); }

void frmMenu::mnuXImportPatientsMD_Click()
{
    const auto importPatients = services().commands.get(CommandKeys::ImportMDPatients);
    if (!importPatients) return;
    // The filter lists the two accepted file names; an empty path means the choice was cancelled.
    const QString path = prompt().openFile(this, QString(), QStringLiteral("Medical Director Files|Patients.in;Patients.out"));
    if (path.isEmpty()) return;
    // Its own progress window, for as long as the import runs.
    const std::unique_ptr<frmProgress> progress(new frmProgress);
    HelpWindow::AddHelpKey(progress.get(), QStringLiteral("patient-import.html"));
    progress->ProgressLabel()->setText(QStringLiteral("0"));
    progress->show();
    QStringList lines;
    {
        BusyPointer busy;
        // While m_logLines points at lines, Log collects messages instead of showing each one; it
        // is cleared before lines goes out of scope.
        m_logLines = &lines;
        MenuCommands::Guard(QStringLiteral("The patient details could not be imported."),
                            [&] { importPatients(path, progress.get(), this); });
        m_logLines = nullptr;
    }
    progress->close();
    // The collected lines are shown once as a summary; m_logLines is null by now, so Log shows a
    // message.
    if (!lines.isEmpty()) Log(MenuCommands::ImportSummary(lines));
}

void frmMenu::Log(const QString& text)
{
    // Log either collects lines for a running import or shows a message at once.
    if (m_logLines) {
        m_logLines->append(text);
        return;
    }
    prompt().msgBox(this, text, int(MsgBox::Information), QString::fromLatin1(MenuCommands::MenuTitle));
}

void frmMenu::Gen_Progress(double percent)
{
    // During GenerateRecords the link's window is used; otherwise a registered frmProgress window,
    // if one exists.
    frmProgress* w = m_genProgress ? m_genProgress->window()
                                   : WindowRegistry::instance().find<frmProgress>(QStringLiteral("frmProgress"));
    if (!w) return;
    w->setProgress(percent);
    w->raise();
    // Events run so the progress window repaints during the generation loop.
    QCoreApplication::processEvents();
}

void frmMenu::GenerateRecords(bool invoices)
{
    // link is declared before progress, so progress, which holds a reference to it, is destroyed
    // first.
    ProgressLink link(WindowRegistry::instance().find<frmProgress>(QStringLiteral("frmProgress")));
    GeneratorProgress progress(this, link);
    // Gen_Progress uses m_genProgress only while it points at this stack object, and it is cleared
    // before returning.
    m_genProgress = &link;
    TestDataCommands::Run(invoices ? TestDataCommands::Kind::Invoices : TestDataCommands::Kind::Transactions,
                          &progress);
    m_genProgress = nullptr;
    // finish re-enables the menu and unloads the progress window, and the destructor's later call
    // finds m_started false.
    progress.finish();
}

void frmMenu::RunDataFileCommand(const QString& entry)
{
    using namespace DataFileCommands;
    // The result stays Cancelled unless a branch sets another one; an unknown entry name does
    // nothing.
    Result result = Result::Cancelled;
    // The menu is the only window kept when clearing unloads the others.
    const QStringList otherWindows{QStringLiteral("frmMenu")};
    if (entry == QLatin1String("mnuUNewDatabase")) {
        result = NewDatabase();
    } else if (entry == QLatin1String("mnuULoadDatabase")) {
        result = LoadDatabase([this](const QStringList& names) { return frmSelectDatabase::choose(names, this); });
    } else if (entry == QLatin1String("mnuUClearDatabase")) {
        std::unique_ptr<BusyPointer> busy;
        // The busy pointer starts inside the callback and lasts until this branch ends.
        result = ClearDatabase([&busy, &otherWindows] {
            busy = std::make_unique<BusyPointer>();
            // A registered UnloadWindows command is preferred; without one, the registry unloads
            // its windows itself.
            if (const auto unload = services().commands.get(CommandKeys::UnloadWindows))
                unload(otherWindows);
            else
                WindowRegistry::instance().unloadAllExcept(otherWindows);
        });
    } else if (entry == QLatin1String("mnuUCompactDatabase")) {
        // Pending events are processed before the busy pointer is set and the work starts.
        QCoreApplication::processEvents();
        BusyPointer busy;
        result = CompactDatabase();
    } else if (entry == QLatin1String("mnuUBackup")) {
        BusyPointer busy;
        result = BackupDatabase();
    } else if (entry == QLatin1String("mnuURestore")) {
        BusyPointer busy;
        result = RestoreDatabase();
    }
    if (result == Result::LoginRequired) {
        // The login takes over: the menu closes, keeping the login window.
        HandOverToLogin();
        return;
    }
    // A new or emptied data file brings its own templates.
    if (result == Result::Done
        && (entry == QLatin1String("mnuUNewDatabase") || entry == QLatin1String("mnuUClearDatabase"))) {
        // The template list is rebuilt only after a completed new or clear; other results keep the
        // current list.
        BuildTemplateMenu();
        RefreshEntryStates();
    }
}

void frmMenu::HandOverToLogin()
{
    // Set before close() so closeEvent keeps frmLogin; ShowLogin runs first, so the login exists
    // before the menu unloads the rest.
    m_handingOver = true;
    modMain::ShowLogin();
    close();
}

// ---- Closing ------------------------------------------------------------------------------

void frmMenu::closeEvent(QCloseEvent* event)
{
    // The close is never refused.
    event->accept();
    m_closing = true;
    // Stops the watched screen's destruction from reshowing the menu while the windows go.
    QObject::disconnect(m_otherFormUnload);
    QStringList keep{QStringLiteral("frmMenu")};
    if (m_handingOver) keep << QStringLiteral("frmLogin");
    // Registered windows are unloaded by name, keeping the menu and, during a hand-over, the
    // login.
    WindowRegistry::instance().unloadAllExcept(keep);
    // Windows nobody registered go too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden windows and kept names are skipped, and only plain windows and dialogs are
        // closed, so popups and tool windows are left alone.
        if (w == this || !w->isVisible() || keep.contains(w->objectName())) continue;
        if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) w->close();
    }
}
