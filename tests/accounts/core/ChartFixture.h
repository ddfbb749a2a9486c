#pragma once

#include "DataFileFixture.h"
#include "platform/Db.h"

#include <QList>
#include <QString>

// A data file with a small chart of accounts of the test's own, tax form lists it sets, and a
// user who may delete records.
class ChartFixture : public DataFileFixture {
protected:
    struct Account {
        QString code;
        QString parent;
        double start;
        double end;
        QString role = QString(); // SpecialRole
        bool fixed = false;
        QString tax = QStringLiteral("GST");
        QString description = QString();
    };

    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
    }

    // Replaces the chart: levels and categories follow the parents given, HasChildren is set.
    void chart(const QList<Account>& accounts)
    {
        Db::exec(db(), "DELETE FROM BAccounts");
        Db::exec(db(), "DELETE FROM BAccountRules");
        Db::exec(db(), "DELETE FROM BOpeningBalances");
        for (const Account& a : accounts) {
            const QVariant level = a.parent == "0" ? QVariant(0)
                                                   : Db::scalar(db(), "SELECT [Level] + 1 FROM BAccounts WHERE Account = ?", {a.parent});
            const QVariant category = a.parent == "0" ? QVariant(a.code)
                                                      : Db::scalar(db(), "SELECT CategoryAccount FROM BAccounts WHERE Account = ?", {a.parent});
            Db::exec(db(),
                     "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], CategoryAccount, StartRange, "
                     "EndRange, DataEntryRole, ReportRole, TaxCode, CashItem, Visible, Fixed, SpecialRole) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, 'R', 'I', ?, 1, 1, ?, ?)",
                     {a.code, a.parent, a.description.isEmpty() ? "Account " + a.code : a.description, level, category,
                      a.start, a.end, a.tax, a.fixed ? 1 : 0, a.role.isEmpty() ? QVariant() : QVariant(a.role)});
            Db::exec(db(), "UPDATE BAccounts SET HasChildren = 1 WHERE Account = ?", {a.parent});
        }
    }
    // The usual chart of these tests: an income root 1000 with 1001 (and its 1001.1), a cost root
    // 3000 with 3000.1, and a balance sheet root without a role.
    void smallChart()
    {
        chart({{"1000", "0", 1000, 1000, "TopLevelIncome", true},
               {"1001", "1000", 1001, 1001},
               {"1001.1", "1001", 1001.1, 1001.1},
               {"3000", "0", 3000, 3000, "TopLevelCost", true},
               {"3000.1", "3000", 3000.1, 3000.1},
               {"5000 - 5999", "0", 5000, 5999}});
    }

    void setList(const QString& field, const QVariant& list)
    {
        Db::exec(db(), "UPDATE BTaxFormRules SET AccountList = ? WHERE FieldCode = ?", {list, field});
    }
    QString list(const QString& field)
    {
        return Db::scalar(db(), "SELECT AccountList FROM BTaxFormRules WHERE FieldCode = ? ORDER BY rowid", {field}).toString();
    }
    QVariant field(const QString& account, const QString& name)
    {
        return Db::scalar(db(), QStringLiteral("SELECT [%1] FROM BAccounts WHERE Account = ?").arg(name), {account});
    }
};
