#include "DataFileFixture.h"

#include "platform/Db.h"
#include "platform/ExclusiveDataFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

// Holding a data file for a command that rewrites it, with other connections of this program.
class ExclusiveDataFileTest : public DataFileFixture {
protected:
    void TearDown() override
    {
        for (const QString& name : opened) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        DataFileFixture::TearDown();
    }
    QString file() const { return path("Test.qvdata"); }
    // Another connection on the file, as another user's would be: it has read the file.
    QSqlDatabase other()
    {
        const QString name = "other-" + QUuid::createUuid().toString(QUuid::Id128);
        opened << name;
        return Db::open(name, file());
    }
    QByteArray sha256()
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    QStringList opened;
};

TEST_F(ExclusiveDataFileTest, AnOverwriteIsRefusedWhileAnotherConnectionHasTheFileOpen)
{
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('KEEP', 'Kept')");
    env().CloseConnection();
    QSqlDatabase reader = other();
    Db::scalar(reader, "SELECT COUNT(*) FROM BClients");
    const QByteArray before = sha256();

    try {
        ExclusiveDataFile held(file());
        ADD_FAILURE() << "held while another connection is open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), ExclusiveDataFile::InUseNumber);
        EXPECT_EQ(e.description(), ExclusiveDataFile::InUseText());
    }
    // The set-up wizard's and the new-database command's overwrite.
    EXPECT_THROW(env().CreateDatabase(dir.path(), "Test", false, true), DbError);
    EXPECT_EQ(sha256(), before);
    EXPECT_EQ(Db::scalar(reader, "SELECT COUNT(*) FROM BClients WHERE [Number] = 'KEEP'").toInt(), 1);

    reader.close();
    env().CreateDatabase(dir.path(), "Test", false, true);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients").toInt(), 0);
    EXPECT_EQ(env().GetSetting("FirstTime"), "1");
}

TEST_F(ExclusiveDataFileTest, WhileHeldNobodyElseGetsInAndAWaitingReaderFindsTheNewContent)
{
    // A connection opened while the file is held waits its busy timeout on its first statement.
    services.waits.busyTimeoutMs = 200;
    env().CreateDatabase(dir.path(), "Source", false);
    Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES ('NEW', 'The new content')");
    env().CloseConnection();
    env().setDataFile("Test");
    {
        ExclusiveDataFile held(file());
        // Neither reading nor writing gets through while the file is held.
        QSqlDatabase impatient = other();
        const NoWait noWait(impatient);
        EXPECT_THROW(Db::scalar(impatient, "SELECT COUNT(*) FROM BClients"), DbError);
        EXPECT_THROW(Db::exec(impatient, "INSERT INTO BClients ([Number], Name) VALUES ('LOST', 'x')"), DbError);
        held.copyTo(path("Test copy.qvdata"));
        held.replaceWith(path("Source.qvdata"));
    }
    QSqlDatabase reader = other();
    EXPECT_EQ(Db::scalar(reader, "SELECT Name FROM BClients").toString(), "The new content");
    EXPECT_EQ(Db::scalar(reader, "SELECT COUNT(*) FROM BClients").toInt(), 1);
    // The copy is the file as it was before.
    QSqlDatabase copy = Db::open("exclusive-copy", path("Test copy.qvdata"), true);
    opened << "exclusive-copy";
    EXPECT_EQ(Db::scalar(copy, "SELECT COUNT(*) FROM BClients").toInt(), 0);
    EXPECT_TRUE(AppEnvironment::IsDataFile(copy));
}
