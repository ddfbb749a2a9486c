#pragma once

#include <QString>
#include <QTreeWidget>

// The chart of accounts as a tree (each account under its ParentAccount, the top level under
// "0"), visible accounts only, for choosing one account.
//
// Filters: AccountFilterCode is one data-entry role code ("P", "R", "A", "N"); AccountFilterList
// is a list of role codes, one character each, separators (",", ";", blanks) ignored. Only
// accounts whose DataEntryRole is among the codes can be chosen; their parents stay listed,
// greyed, so the tree keeps its shape. An empty filter offers every visible account.
//
// Events: AccountChosen when the user selects an account (click or arrow keys), Closed when the
// user confirms it (double-click, Enter), ChoiceAbandoned when the user presses Esc.
class aAccountList : public QTreeWidget {
    Q_OBJECT
public:
    explicit aAccountList(QWidget* parent = nullptr);

    QString SelectedAccount() const;
    // Selects the account of that code (case ignored); an unknown or filtered-out code clears
    // the selection.
    void setSelectedAccount(const QString& account);

    QString AccountFilterCode() const { return m_filterCode; }
    void setAccountFilterCode(const QString& code); // reloads the list
    QString AccountFilterList() const { return m_filterList; }
    void setAccountFilterList(const QString& list); // reloads the list

    // Reads the chart of accounts again from the current data file. Raises DbError.
    void Reload();

    // The codes the current filter lets through (empty: every code).
    QString FilterCodes() const;

signals:
    void AccountChosen();
    void ChoiceAbandoned();
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_filterCode;
    QString m_filterList;
    bool m_useCode = false;
    bool m_loading = false;
};
