#include "AppEnvironment.h"

#include "ChequeNumbers.h"
#include "Db.h"
#include "ExclusiveDataFile.h"
#include "Services.h"
#include "TempFiles.h"
#include "Vb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <algorithm>

namespace {

const char* const kHistoryConnection = "quorvel-history";

QString withSeparator(QString path)
{
    path.replace('\\', '/');
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path;
}

QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(-1, QStringLiteral("The data file definition %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

void removeDatabaseFiles(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
}

// Gives the file at target the content of the database at source. A file that is no database
// cannot be open anywhere as one and is simply replaced by source itself (moved, so no copy of
// it is ever half written).
void replaceContent(const QString& target, const QString& source)
{
    try {
        ExclusiveDataFile held(target);
        held.replaceWith(source);
        return;
    } catch (const DbError& e) {
        if (Db::Error::primary(e.number()) != Db::Error::NotADatabase) throw;
    }
    if (!TempFiles::PutInPlace(source, target))
        throw DbError(-1, QStringLiteral("The data file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(target)));
}

// The books' stamp has one row (UBooksStamp), under which the closings kept in the file for the
// next process are taken. A file emptied by an earlier version lost it with every other row, and
// without it no closing is ever kept again: it is put back, and the closings kept in the file
// emptied with it, in one transaction (a closing stored under the stamp before it went must not
// meet the stamp put back). A file another user's save holds past the usual wait gets it at its
// next open.
void restoreBooksStamp(QSqlDatabase db)
{
    const auto missing = [&] {
        return Db::scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('UBooksStamp', "
                              "'ZCarriedClosings')").toInt() == 2
               && !Db::scalar(db, "SELECT EXISTS (SELECT 1 FROM UBooksStamp)").toBool();
    };
    try {
        if (!missing()) return;
        Transaction tx(db);
        if (!missing()) return;
        Db::exec(db, "INSERT INTO UBooksStamp ([Stamp]) VALUES (0)").finish();
        Db::exec(db, "DELETE FROM ZCarriedClosings").finish();
        tx.commit();
    } catch (const DbError&) {
    }
}

} // namespace

AppEnvironment& AppEnvironment::instance()
{
    static AppEnvironment env;
    return env;
}

AppEnvironment::AppEnvironment()
{
    static int instances = 0;
    m_connectionName = instances++ == 0 ? QStringLiteral("quorvel") : QStringLiteral("quorvel-%1").arg(instances);
}

AppEnvironment::~AppEnvironment()
{
    // The program's own instance lives until after Qt has gone; only a shorter-lived one closes.
    if (QCoreApplication::instance()) {
        CloseConnection();
        if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString AppEnvironment::ConnectionString() const
{
    return DataPath() + DataFile() + DataFileExtension();
}

bool AppEnvironment::IsConnected() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase AppEnvironment::Connection()
{
    const QString path = ConnectionString();
    if (IsConnected() && m_openPath == path) return QSqlDatabase::database(m_connectionName, false);
    CloseConnection();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (DataFile().isEmpty() || !info.exists())
        throw DbError(Db::Error::CannotOpen, QStringLiteral("The data file \"%1\" does not exist.").arg(shown));
    if (!info.isFile())
        throw DbError(Db::Error::CannotOpen, QStringLiteral("\"%1\" is a folder, not a data file.").arg(shown));
    // Reading and then switching to the log mode; the database's own number tells a file that
    // cannot be written (a read-only medium or folder) from one that is no data file. While
    // another program opens the file at the same moment, it may hold the log's shared index as it
    // sets it up, and the database then answers busy at once, without waiting: the open is tried
    // again for a moment, and a file still busy after that is reported as busy, not as damaged.
    QSqlDatabase db;
    int failure = 0;
    QElapsedTimer trying;
    trying.start();
    // How long it is tried again comes from the services' waits (Services::Waits).
    const Services::Waits waits = services().waits;
    for (int pause = std::min(5, waits.busyOpenPauseMs);; pause = std::min(pause * 2, waits.busyOpenPauseMs)) {
        db = Db::open(m_connectionName, path);
        failure = 0;
        try {
            if (!IsDataFile(db)) failure = Db::Error::NotADatabase;
            else Db::enableWal(db);
        } catch (const DbError& e) {
            failure = e.number() > 0 ? e.number() : Db::Error::NotADatabase;
        }
        const int primary = Db::Error::primary(failure);
        if (primary != Db::Error::Busy && primary != Db::Error::Locked) break;
        db.close();
        if (trying.elapsed() >= waits.busyOpenRetryMs) throw BusyError();
        QThread::msleep(pause);
    }
    if (failure != 0) {
        db.close();
        const int primary = Db::Error::primary(failure);
        if (primary == Db::Error::ReadOnly || primary == Db::Error::CannotOpen)
            throw DbError(failure, QStringLiteral("The data file \"%1\" cannot be used: the file or its folder cannot be "
                                                  "written (it may be on a read-only medium, or you may not have "
                                                  "permission to change it).")
                                       .arg(shown));
        throw DbError(failure, QStringLiteral("\"%1\" is not a data file of this program, or it is damaged.").arg(shown));
    }
    restoreBooksStamp(db);
    m_openPath = path;
    return db;
}

void AppEnvironment::CloseConnection()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen()) {
                // What the program keeps for the connection goes into the file first, if it can
                // without waiting (the closings for the next process).
                if (const auto closing = services().commands.get(CommandKeys::DataFileClosing)) closing(db);
                db.close();
            }
        }
    }
    m_openPath.clear();
}

QString AppEnvironment::HistoryStorePath() const
{
    return SharedPath() + "history.qvhist";
}

QString AppEnvironment::SharedPath() const
{
    // Beside the program where it was built; share/quorvel of the prefix it was installed into.
    const QString beside = AppPath();
    if (QFileInfo::exists(beside + "history.qvhist")) return beside;
    const QString installed = withSeparator(QDir::cleanPath(beside + "../share/quorvel"));
    return QFileInfo::exists(installed + "history.qvhist") ? installed : beside;
}

QSqlDatabase AppEnvironment::HistoryConnection()
{
    const QString path = HistoryStorePath();
    if (!QFileInfo(path).isFile())
        throw DbError(Db::Error::CannotOpen,
                      QStringLiteral("The upgrade scripts \"%1\" are missing.").arg(QDir::toNativeSeparators(path)));
    return Db::open(kHistoryConnection, path, true);
}

QString AppEnvironment::AppPath() const
{
    if (!m_appPath.isEmpty()) return m_appPath;
    return withSeparator(QCoreApplication::applicationDirPath());
}

void AppEnvironment::setAppPath(const QString& path) { m_appPath = withSeparator(path); }

QString AppEnvironment::DataPath() const
{
    QString stored = const_cast<AppEnvironment*>(this)->GetLocalSetting("DataPath");
    if (!stored.isEmpty()) return withSeparator(stored);
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void AppEnvironment::setDataPath(const QString& path)
{
    SaveLocalSetting("DataPath", withSeparator(path));
}

QString AppEnvironment::DataFile() const
{
    return const_cast<AppEnvironment*>(this)->GetLocalSetting("DataFile");
}

void AppEnvironment::setDataFile(const QString& name) { SaveLocalSetting("DataFile", name); }

QVariant AppEnvironment::Nz(const QVariant& value, const QVariant& valueIfNull) { return vb::Nz(value, valueIfNull); }


qint64 AppEnvironment::NextChequeNumber() { return ChequeNumbers::Next(Connection()); }

QString AppEnvironment::GetSetting(const QString& name) { return GetSetting(Connection(), name); }

QString AppEnvironment::GetSetting(QSqlDatabase db, const QString& name)
{
    return Db::scalar(db, "SELECT Value FROM USettings WHERE Name = ?", {name}).toString();
}

void AppEnvironment::SaveSetting(const QString& name, const QString& value)
{
    Db::exec(Connection(),
             "INSERT INTO USettings (Name, Value) VALUES (?, ?) ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value",
             {name, value});
}

QString AppEnvironment::GetSystemAccount(const QString& role) { return GetSystemAccount(Connection(), role); }

QString AppEnvironment::GetSystemAccount(QSqlDatabase db, const QString& role)
{
    return Db::scalar(db, "SELECT Account FROM BAccounts WHERE SpecialRole = ? COLLATE NOCASE ORDER BY Account LIMIT 1",
                      {role})
        .toString();
}

void AppEnvironment::UpdateRecordTree(const QString& table, const QStringList& fields, const QVariantList& values,
                                      const QString& where, const QVariantList& whereValues, const QString& keyField,
                                      const QString& parentField)
{
    UpdateRecordTree(Connection(), table, fields, values, where, whereValues, keyField, parentField);
}

void AppEnvironment::UpdateRecordTree(QSqlDatabase db, const QString& table, const QStringList& fields,
                                      const QVariantList& values, const QString& where, const QVariantList& whereValues,
                                      const QString& keyField, const QString& parentField)
{
    if (fields.isEmpty()) return;
    const QString t = Db::identifier(table), k = Db::identifier(keyField), p = Db::identifier(parentField);
    QStringList sets;
    for (const QString& f : fields) sets << Db::identifier(f) + " = ?";
    // UNION (not UNION ALL) stops at rows already reached, so a cycle cannot run forever.
    const QString sql = QStringLiteral("WITH RECURSIVE tree(k) AS (SELECT %2 FROM %1 WHERE %4 "
                                       "UNION SELECT c.%2 FROM %1 AS c JOIN tree ON c.%3 = tree.k) "
                                       "UPDATE %1 SET %5 WHERE %2 IN (SELECT k FROM tree)")
                            .arg(t, k, p, where, sets.join(", "));
    // The tree's condition comes first in the text, so its values are bound first.
    QVariantList ordered = whereValues;
    ordered.append(values);
    Db::exec(db, sql, ordered);
}

QVariant AppEnvironment::Max(const QVariant& a, const QVariant& b)
{
    return QVariant::compare(a, b) == QPartialOrdering::Less ? b : a;
}

QVariant AppEnvironment::Min(const QVariant& a, const QVariant& b)
{
    return QVariant::compare(b, a) == QPartialOrdering::Less ? b : a;
}

QString AppEnvironment::SchemaScript() { return readResource(":/data/schema.sql"); }

QString AppEnvironment::SeedScript() { return readResource(":/data/seed.sql"); }

bool AppEnvironment::IsDataFile(QSqlDatabase db)
{
    return Db::tableExists(db, "USettings") && Db::tableExists(db, "UUsers") && Db::tableExists(db, "UNumbers");
}

void AppEnvironment::ClearDatabase()
{
    QSqlDatabase db = Connection();
    Transaction tx(db);
    QStringList tables;
    {
        QSqlQuery q = Db::exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (q.next()) tables << q.value(0).toString();
    }
    for (const QString& t : tables) {
        if (t.compare("USettings", Qt::CaseInsensitive) == 0)
            Db::exec(db, "DELETE FROM USettings WHERE Name NOT IN ('VersionMajor', 'VersionMinor', 'VersionRevision')");
        else
            Db::exec(db, QStringLiteral("DELETE FROM %1").arg(Db::identifier(t)));
    }
    Db::runScript(db, SeedScript());
    Db::exec(db, "INSERT INTO USettings (Name, Value) VALUES ('FirstTime', '1') "
                 "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value");
    tx.commit();
}

QString AppEnvironment::ExistingDataFile(const QString& folder, const QString& name) const
{
    QString twin;
    const QString extension = DataFileExtension();
    const QStringList files = QDir(folder).entryList({"*" + extension}, QDir::Files | QDir::CaseSensitive);
    for (const QString& f : files) {
        const QString base = f.left(f.size() - extension.size());
        if (base == name) return base;
        if (twin.isEmpty() && base.compare(name, Qt::CaseInsensitive) == 0) twin = base;
    }
    return twin;
}

void AppEnvironment::CreateDatabase(const QString& folder, const QString& name, bool flag, bool overwriteAgreed)
{
    const QString dir = withSeparator(folder);
    if (name.isEmpty()) throw DbError(-1, QStringLiteral("A data file needs a name."));
    // An existing file of that name in another letter case is replaced under its own name.
    const QString existing = ExistingDataFile(dir, name);
    const QString fileName = existing.isEmpty() ? name : existing;
    const QString target = dir + fileName + DataFileExtension();
    if ((QFileInfo::exists(target) || !existing.isEmpty()) && !overwriteAgreed)
        throw DbError(-1, QStringLiteral("The data file \"%1\" already exists.").arg(QDir::toNativeSeparators(target)));
    if (!QDir().mkpath(dir)) throw DbError(-1, QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(dir)));

    const QString temp = TempFiles::PathIn(dir, name);
    const QString tempConnection = "quorvel-create";
    try {
        {
            QSqlDatabase db = Db::open(tempConnection, temp);
            Db::exec(db, "PRAGMA journal_mode=DELETE").finish();
            {
                Transaction tx(db);
                Db::runScript(db, SchemaScript());
                Db::runScript(db, SeedScript());
                const QList<QPair<QString, QString>> settings = {
                    {"FirstTime", "1"},
                    {"VersionMajor", QString::number(DataLayout::BaseMajor)},
                    {"VersionMinor", QString::number(DataLayout::BaseMinor)},
                    {"VersionRevision", QString::number(DataLayout::BaseRevision)}};
                for (const auto& s : settings)
                    Db::exec(db, "INSERT INTO USettings (Name, Value) VALUES (?, ?) "
                                 "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value",
                             {s.first, s.second});
                tx.commit();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(tempConnection);
        if (QFileInfo::exists(target)) {
            // The user agreed to replace it: let go of it first when it is the open file. The
            // new content goes into the file where it is, and only while nobody else has it open.
            if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_openPath).absoluteFilePath()) CloseConnection();
            replaceContent(target, temp);
            removeDatabaseFiles(temp);
            QFile::remove(temp + "-journal");
        } else if (!QFile::rename(temp, target)) {
            throw DbError(-1, QStringLiteral("The data file \"%1\" cannot be written.").arg(QDir::toNativeSeparators(target)));
        }
    } catch (...) {
        if (QSqlDatabase::contains(tempConnection)) {
            QSqlDatabase::database(tempConnection, false).close();
            QSqlDatabase::removeDatabase(tempConnection);
        }
        removeDatabaseFiles(temp);
        QFile::remove(temp + "-journal");
        throw;
    }
    CloseConnection();
    setDataPath(dir);
    setDataFile(fileName);
}

QSettings& AppEnvironment::local()
{
    if (!m_local) {
        m_local = std::make_unique<QSettings>(localSettingsFile(), QSettings::IniFormat);
    }
    return *m_local;
}

QString AppEnvironment::localSettingsFile() const
{
    if (!m_settingsFile.isEmpty()) return m_settingsFile;
    QString fromEnv = qEnvironmentVariable("QUORVEL_SETTINGS");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("quorvel.ini");
}

void AppEnvironment::setLocalSettingsFile(const QString& path)
{
    if (m_local) m_local->sync();
    m_local.reset();
    m_unsavedLocal.clear();
    m_localFailed = false;
    m_settingsFile = path;
}

QString AppEnvironment::GetLocalSetting(const QString& name, bool flag)
{
    Q_UNUSED(flag);
    return local().value("Settings/" + name).toString();
}

void AppEnvironment::SaveLocalSetting(const QString& name, const QString& value)
{
    if (m_localFailed) {
        // A settings object keeps its error for good: a fresh one tries again, with everything
        // not stored yet.
        m_local.reset();
        m_localFailed = false;
        for (auto it = m_unsavedLocal.cbegin(); it != m_unsavedLocal.cend(); ++it) local().setValue(it.key(), it.value());
    }
    const QString key = "Settings/" + name;
    // A value the file already holds needs no writing.
    if (!m_localFailed && m_unsavedLocal.isEmpty() && local().contains(key) && local().value(key).toString() == value)
        return;
    m_unsavedLocal.insert(key, value);
    local().setValue(key, value);
    local().sync();
    if (local().status() == QSettings::NoError) {
        m_unsavedLocal.clear();
        return;
    }
    // This run goes on with the values it was given; the next save tries to store them again.
    m_localFailed = true;
    throw DbError(-1, QStringLiteral("The settings of this computer cannot be stored: \"%1\" or its folder cannot be "
                                     "written.")
                          .arg(QDir::toNativeSeparators(localSettingsFile())));
}
