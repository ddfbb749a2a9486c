#pragma once

#include "controls/SearchQuery.h"
#include "controls/widgets/WindowProtocol.h"

#include <QDate>
#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SearchResultModel;

// The record search: the caller adds the record types that may be searched (Add), shows the
// window modally and deletes it afterwards. The results follow the typing; Display opens the
// chosen record in its own screen.
//
// The owning screens are found by name in the window registry ("frmTransactions" for payments
// and receipts, "frmInvoices", "frmPurchaseOrders", "frmTimesheet"); when none is open, the
// creator registered for that name (RegisterScreen) makes one. The screen is asked to show the
// record as an ISearchHitScreen (controls/widgets/WindowProtocol.h), given the record's type, number,
// date, ledger (invoices and orders) and slot (appointments). Returning false keeps the search open.
class frmSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);
    ~frmSearch() override;

    // Appends a record type ("debtor invoice"), shown in proper case. The first one added is
    // selected at once.
    void Add(const QString& type);

    // The day the overdue days count to (today unless a test says otherwise).
    void setToday(const QDate& today) { m_today = today; }

    // The selected record type and field.
    SearchQuery::Type CurrentType() const;
    QString CurrentField() const;

    // Go: searches for the text of txtSearch (nothing when it is empty).
    void cmdSearch_Click();
    // Opens the current result in its screen and closes the window.
    void cmdDisplay_Click();
    // Cancel and Esc.
    void CloseSearch();

    // Rows of the results read so far, and one value of a result row by field name.
    int ResultRows() const;
    QVariant ResultValue(int row, const QString& field) const;
    // The text a result cell shows.
    QString ResultText(int row, int column) const;
    int CurrentRow() const;
    void setCurrentRow(int row);

    // The screen that Display showed last (nullptr when none).
    QWidget* DisplayedScreen() const { return m_displayed; }

    // How Display makes an owning screen when none is open (an empty creator removes it).
    using ScreenCreator = std::function<QWidget*()>;
    static void RegisterScreen(const QString& name, ScreenCreator create);
    static QString ScreenNameFor(SearchQuery::Type type);

    QComboBox* cboTable = nullptr;
    QComboBox* cboField = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDisplay = nullptr;
    QTableView* dgLines = nullptr;

signals:
    void Cancelled();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cboTable_Click();
    void cboField_Click();
    void layoutColumns();
    std::optional<SearchHit> currentHit() const;

    SearchResultModel* m_model = nullptr;
    SearchQuery::Type m_type = SearchQuery::Unknown;
    QDate m_today;
    QWidget* m_displayed = nullptr;
};
