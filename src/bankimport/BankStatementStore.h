#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

// Every statement of the bank import's tables: the statement formats, the worksheets and their
// lines, the payment types of the business and the translations of the banks' words into them,
// and the accounts learned from uploaded descriptions. Values are always bound; text look-ups
// ignore case, as the tables' columns do. The statements an import repeats for every line are
// prepared once, when the store is made.
class BankStatementStore {
public:
    explicit BankStatementStore(QSqlDatabase db);

    // One parsing rule of a bank: Pattern applied from the start of field Field; each of the five
    // submatch numbers (from 0) is empty when the rule gives no such value. Fields names the
    // layout the rule reads, by the number of fields of its lines (0: every layout of the bank).
    struct Format {
        QString Pattern;
        int Field = 0;
        std::optional<int> Credit, Debit, PaymentType, PaymentNumber, Description;
        int Fields = 0;
    };
    // The rules of one bank code, in the order they were stored.
    QList<Format> Formats(const QString& bank);

    // One line of a worksheet as the import writes it.
    struct Line {
        qint64 Number = 0;
        qint64 StatementNumber = 0;
        QDate Date;
        bool Payment = false;
        QString PaymentType, PaymentNumber, Description, Account;
        double Amount = 0;
        QString Original;
    };
    // A new worksheet (its number from the counter "xbankstatement"), imported at `at` from the
    // file at `description`.
    qint64 AddStatement(const QString& description, const QDateTime& at);
    // Stores a line under the next number of the counter "xbankstatementline" (written into it).
    // A text longer than its column's declared length raises DbError naming the field, before
    // anything is written.
    void AddLine(Line& line);
    // Raises DbError naming the first text of the line that is longer than its column.
    void CheckLine(const Line& line);

    // The payment type as the business's list spells it, or nothing when it is not listed.
    std::optional<QString> StoredPaymentType(const QString& type);
    // The payment type a bank's word is translated into, or nothing without a translation.
    std::optional<QString> Translation(const QString& bank, const QString& word);
    void AddPaymentType(const QString& type);
    void AddTranslation(const QString& bank, const QString& word, const QString& type);
    // The account an earlier upload associated with the description (the first one stored), or
    // the empty text.
    QString AccountFor(const QString& description);

    // The payment types of the business, in order.
    static QStringList PaymentTypes(QSqlDatabase db);
    // The worksheets, oldest import first.
    static QString StatementsSql();
    // The payment lines (by date) or the receipt lines (in the order they were imported) of one
    // worksheet; values: the worksheet's number.
    static QString LinesSql(bool payments);
    static int StatementCount(QSqlDatabase db);
    // Removes a worksheet and its lines together; cashbook rows uploaded from it stay.
    static void DeleteStatement(QSqlDatabase db, qint64 statement);
    // The associations of descriptions with accounts, by description.
    static QString AssociationsSql();
    static int LineCount(QSqlDatabase db, qint64 statement = 0); // 0: every worksheet's lines

private:
    QSqlQuery prepared(const QString& sql);

    QSqlDatabase m_db;
    QSqlQuery m_addLine, m_storedType, m_translation, m_addType, m_addTranslation, m_account;
};
