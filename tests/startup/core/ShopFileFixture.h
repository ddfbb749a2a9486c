/*
 * A test fixture that creates its own data file named Shop in the temporary folder instead of the
 * base's default file. It adds a maintaining user, one client and one cashbook row. It registers
 * replacement upgrade and close commands: the upgrade command records each call's quiet flag and
 * returns upgradeAnswer, so a test chooses the outcome and then checks how it was called. Static
 * helpers read a file's table rows or raw bytes for before-and-after comparisons. The message
 * helpers search what the scripted prompt recorded.
 */
#pragma once

#include "DataFileFixture.h"
#include "platform/Db.h"
#include "startup/DataFileCommands.h"
#include "startup/modMain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>
#include <QUuid>

// A data file "Shop" with the logged-in user "Tester" allowed to maintain it, a few rows of
// business data, and the data file commands' seams set for a test.
class ShopFileFixture : public DataFileFixture {
protected:
    // Set in the constructor, ahead of the base's SetUp, because SetUp below creates the Shop file
    // itself.
    ShopFileFixture() { createFile = false; }

    void SetUp() override
    {
        DataFileFixture::SetUp();
        env().CreateDatabase(dir.path(), "Shop", false);
        addUser("Tester", true);
        Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('ACME', 'Acme Pty Ltd')");
        Db::exec(db(), "INSERT INTO BTransactions ([Number], [Date], Account, Details, Amount) VALUES "
                       "(1, '2004-03-01', '1001', 'Opening sale', 125.5)");
        // upgradeAnswer is read when the command runs, not when it is registered, so a test may
        // change it at any point before the upgrade.
        services.commands.add(CommandKeys::UpgradeDataFile, [this](IProgress*, bool quiet) {
            upgradeCalls << quiet;
            return upgradeAnswer;
        });
        // The close command just closes the environment's current connection.
        services.commands.add(CommandKeys::CloseDatabase, [] { env().CloseConnection(); });
    }

    // The password is 44 'a' characters: the length of a SHA-1 form but without its spaces. The
    // access level is 128, user editing is allowed, deletes are not, and maintenance follows the
    // flag.
    void addUser(const QString& name, bool maintenance)
    {
        Db::exec(db(),
                 "INSERT INTO UUsers (Username, Password, AccessLevel, AllowUsers, AllowDeletes, AllowMaintenance) "
                 "VALUES (?, ?, 128, 1, 0, ?)",
                 {name, QString(44, 'a'), maintenance ? 1 : 0});
    }

    QString shopPath() const { return dir.filePath("Shop.qvdata"); }

    // Every table's rows, in a form to compare (file opened on a connection of its own).
    static QStringList contents(const QString& path)
    {
        QStringList out;
        // A unique connection name from a UUID lets this read run while the fixture's own
        // connection stays open.
        const QString name = "contents-" + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = Db::open(name, path, true);
            QStringList tables;
            QSqlQuery t = Db::exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (t.next()) tables << t.value(0).toString();
            for (const QString& table : tables) {
                QSqlQuery q = Db::exec(db, QString("SELECT * FROM [%1] ORDER BY rowid").arg(table));
                while (q.next()) {
                    // Each row is prefixed with its table name, so equal rows in different tables
                    // still compare apart.
                    QStringList row{table};
                    for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
                    out << row.join('|');
                }
            }
            db.close();
        }
        // The connection is removed only after the block ends, so no QSqlDatabase or QSqlQuery
        // still refers to it.
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The last message shown, or an empty one.
    ScriptedPrompt::Message lastMessage() const
    {
        return prompt.messages.isEmpty() ? ScriptedPrompt::Message{} : prompt.messages.last();
    }
    bool shown(const QString& text) const
    {
        // Searches all recorded messages, not only the last, for an exact text match.
        for (const auto& m : prompt.messages)
            if (m.text == text) return true;
        return false;
    }

    // One entry per upgrade call, holding its quiet flag, in call order.
    QList<bool> upgradeCalls;
    bool upgradeAnswer = true;
};
