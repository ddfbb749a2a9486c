#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QSettings;

// The layout revision a new data file is created with. Later revisions come from the upgrade
// scripts of the history store.
namespace DataLayout {
constexpr int BaseMajor = 1;
constexpr int BaseMinor = 0;
constexpr int BaseRevision = 100;
} // namespace DataLayout

// The environment object: the one open connection to the current data file, the second
// connection to the upgrade scripts, the folders and file names, the logged-in user, the
// counters, database and local settings. One instance for the whole run (instance()).
// Failing members raise DbError.
class AppEnvironment {
public:
    static AppEnvironment& instance();

    AppEnvironment();
    ~AppEnvironment();

    QString DataFileExtension() const { return QStringLiteral(".qvdata"); }

    QString UserName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }
    int AccessLevel() const { return m_accessLevel; }
    void setAccessLevel(int level) { m_accessLevel = level; }

    // The full path of the current data file: what data controls open.
    QString ConnectionString() const;
    // The open connection to DataPath & DataFile & DataFileExtension; opened again on the file
    // named at that moment after CloseConnection. A missing file, or a file that is not a data
    // file of this program, raises DbError and is left untouched.
    QSqlDatabase Connection();
    void CloseConnection();
    bool IsConnected() const;

    // Read-only connection to the history store among the program's files ("history.qvhist").
    QSqlDatabase HistoryConnection();
    QString HistoryStorePath() const;

    // Installation folder and data folder, each with a trailing separator.
    QString AppPath() const;
    // The folder of the program's own files (the history store, the help pages): the program's
    // folder in a build, "../share/quorvel/" beside it once installed. Trailing separator.
    QString SharedPath() const;
    void setAppPath(const QString& path); // tests and the command line
    QString DataPath() const;
    void setDataPath(const QString& path);
    QString DataFile() const;
    void setDataFile(const QString& name);

    static QVariant Nz(const QVariant& value, const QVariant& valueIfNull = QString());

    // The number proposed for the next cheque: one more than the largest whole number among the
    // stored cheques and the cheque payments' references (reading it reserves nothing).
    qint64 NextChequeNumber();

    QString GetSetting(const QString& name);
    void SaveSetting(const QString& name, const QString& value);
    // The same read on a given connection (rules that take their connection).
    static QString GetSetting(QSqlDatabase db, const QString& name);

    // Code of the account holding a special role, empty when no account holds it.
    QString GetSystemAccount(const QString& role);
    static QString GetSystemAccount(QSqlDatabase db, const QString& role);

    // Sets fields to values on the rows of table matching where (with its bound values) and on
    // every row beneath them through parentField = keyField, at any depth.
    void UpdateRecordTree(const QString& table, const QStringList& fields, const QVariantList& values,
                          const QString& where, const QVariantList& whereValues, const QString& keyField,
                          const QString& parentField);
    // The same on a given connection (rules that take their connection).
    static void UpdateRecordTree(QSqlDatabase db, const QString& table, const QStringList& fields, const QVariantList& values,
                                 const QString& where, const QVariantList& whereValues, const QString& keyField,
                                 const QString& parentField);

    static QVariant Max(const QVariant& a, const QVariant& b);
    static QVariant Min(const QVariant& a, const QVariant& b);

    // Empties the current data file back to a new one's content (its layout revision is kept).
    void ClearDatabase();
    // Creates Folder & Name & DataFileExtension with every table and the seed rows, "FirstTime"
    // "1" and the base layout revision, and makes it the current data file. The file is built
    // under a temporary name and moved into place, so a failure leaves no half-made file. An
    // existing file is replaced only when overwriteAgreed is true (the user said so); otherwise
    // it stays untouched and DbError is raised. flag: true from the new-database command, false
    // from the set-up wizard.
    // A name differing from an existing file's only in letter case counts as that file.
    void CreateDatabase(const QString& folder, const QString& name, bool flag, bool overwriteAgreed = false);
    // The base name of the data file in folder that name stands for: the file of that very name,
    // else one whose name differs only in letter case; empty when there is none.
    QString ExistingDataFile(const QString& folder, const QString& name) const;

    QString GetLocalSetting(const QString& name, bool flag = false);
    // Raises DbError when the settings cannot be stored (the value still holds for this run, and
    // is stored with the next save that succeeds). setDataPath and setDataFile store this way.
    void SaveLocalSetting(const QString& name, const QString& value);
    // Where local settings are kept: $QUORVEL_SETTINGS, else quorvel.ini in the user's
    // configuration folder. Tests point it elsewhere.
    void setLocalSettingsFile(const QString& path);
    QString localSettingsFile() const;

    // Text of the data file definition compiled into the program.
    static QString SchemaScript();
    static QString SeedScript();
    // True when db holds the tables of a data file of this program.
    static bool IsDataFile(QSqlDatabase db);

private:
    QSettings& local();
    QString m_userName;
    int m_accessLevel = 0;
    QString m_appPath;
    QString m_settingsFile;
    std::unique_ptr<QSettings> m_local;
    QMap<QString, QString> m_unsavedLocal; // local settings given but not yet stored
    bool m_localFailed = false;
    QString m_openPath;
    QString m_connectionName;
};

// Shorthand for AppEnvironment::instance().
inline AppEnvironment& env() { return AppEnvironment::instance(); }
