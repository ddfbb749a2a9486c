#pragma once

#include "platform/ILog.h"
#include "menu/ReportCommands.h"
#include "platform/InvoiceLedger.h"
#include "startup/DataFileCommands.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <optional>

class ProgressLink;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class aMenuHeader;

// "Quorvel Menu": the program's main window and its way into the screens, reports and
// maintenance commands. Eight sections, each with two buttons that pop up the section's
// commands. A screen opened from the menu hides it until that screen closes; closing the menu
// closes every window of the program.
//
// Every menu entry is a QAction whose objectName is the entry's name ("mnuBCashbookReport");
// the buttons are "optButton_0" to "optButton_15", their popups "mnuPopup_<index>". Entries that
// open a screen no subsystem registered, or that call a command nobody registered (the services'
// command registry), are disabled.
class frmMenu : public QMainWindow, public ILog {
    Q_OBJECT
public:
    // Builds the window and runs its load: fonts, edition, version text, template submenu,
    // posting rules, orphan records and the scheduled payments that have fallen due.
    explicit frmMenu(QWidget* parent = nullptr);
    ~frmMenu() override;

    // ILog: shows the line in an information message; during the patient import the lines are
    // gathered and shown together at the end.
    void Log(const QString& text) override;
    // The test-record generator's progress: moves the progress window and lets it paint.
    void Gen_Progress(double percent);

    // The menu entry of that name (also hidden ones), or nullptr.
    QAction* entry(const QString& name) const;
    // The popup of a section button (indices 0 to 12 and 15), or nullptr.
    QMenu* popup(int index) const;
    // What pressing a section button does before its popup shows: the BAS and IAS entries follow
    // the reporting settings.
    void PreparePopup(int index);
    // Enables the entries whose screens and procedures the program has.
    void RefreshEntryStates();
    // Rebuilds the template submenu from UTemplates.
    void BuildTemplateMenu();

    // The screen the menu opened last (nullptr when none is open).
    QWidget* OtherForm() const { return m_otherForm; }
    ReportCommands& Reports() { return m_reports; }
    bool TimesheetPending() const { return m_timesheetPending; }

    // Opens the help's start page, or says that the help is not installed.
    void ShowHelp();

    QTabWidget* Tabs = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Open { New, Single };

    void buildWindow();
    void buildSection(int tab, const QString& caption, int first, int second, const QString& description,
                      int descriptionIndex);
    void buildPopups();
    QMenu* addPopup(int index, const QString& caption);
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption);
    QAction* addScreenEntry(QMenu* menu, const QString& name, const QString& caption, const QString& screen,
                            Open mode, std::optional<InvoiceLedger::Ledger> ledger = std::nullopt);
    QMenu* addSubmenu(QMenu* menu, const QString& name, const QString& caption);
    QAction* addReportEntry(QMenu* menu, const QString& name, const QString& caption);
    void Form_Load();
    void layoutTabs();
    void optButton_Click(int index);

    // Opens a screen the way the menu does: held in OtherForm, shown without blocking, the menu
    // hidden; a screen of one ledger's documents is given the ledger. Returns the screen, or nullptr
    // when the program has no such screen or it failed.
    QWidget* OpenScreen(const QString& screen, Open mode, std::optional<InvoiceLedger::Ledger> ledger = std::nullopt,
                        bool busy = false);
    void setOtherForm(QWidget* screen);
    void OtherForm_Unload(const QString& screenName);
    bool screenAvailable(const QString& screen, Open mode) const;

    void mnuBImportNew_Click();
    void mnuTTaxFormRules_Click();
    void mnuUNewPeriod_Click();
    void mnuUTemplate_Click(QAction* entry);
    void mnuXCashbook_Click();
    void mnuXBasCalcXL_Click();
    void mnuXImportPatientsMD_Click();
    void GenerateRecords(bool invoices);
    void RunDataFileCommand(const QString& entry);
    // The session on the old data file has ended: the login window takes over and the menu closes.
    void HandOverToLogin();

    struct ScreenEntry {
        QAction* action;
        QString screen;
        Open mode;
    };
    QList<ScreenEntry> m_screenEntries;
    QHash<QString, QAction*> m_entries;
    QList<QMenu*> m_popups;
    QList<QPushButton*> optButton;
    QHash<int, QLabel*> lblDescription;
    QList<QLabel*> lblInfo;
    QList<QAction*> mnuUTemplate;
    QMenu* m_templateMenu = nullptr;
    aMenuHeader* Header = nullptr;
    QFrame* Info = nullptr;
    bool m_hasTemplates = false;

    QPointer<QWidget> m_otherForm;
    QMetaObject::Connection m_otherFormUnload;
    QStringList* m_logLines = nullptr;     // the lines gathered while an import runs
    ProgressLink* m_genProgress = nullptr; // the progress window of a running test-data command
    ReportCommands m_reports;
    bool m_timesheetPending = false;
    bool m_activated = false;
    bool m_closing = false;
    bool m_handingOver = false;
};
