#include "modUpgrade.h"

#include "platform/IProgress.h"
#include "modMain.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/TempFiles.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <optional>

namespace modUpgrade {

namespace {

const QString kNewLine = QStringLiteral("\r\n");
const char* const kCopyConnection = "quorvel-upgrade-copy";

struct HistoryRow {
    QString major;
    QString minor;
    QString revision;
    QString sequence;
    QString script;
};

void closeDatabase()
{
    modMain::RunCloseDatabase();
}

// The busy pointer for as long as the upgrade works; the normal one on every way out.
class BusyPointer {
public:
    ~BusyPointer() { show(false); }
    void show(bool busy)
    {
        if (busy == m_busy) return;
        m_busy = busy;
        prompt().busy(busy);
    }

private:
    bool m_busy = false;
};

// The error number as the messages show it: hexadecimal, a negative number in its 32-bit form.
QString hexNumber(int number)
{
    return QString::number(static_cast<quint32>(number), 16).toUpper();
}

QString additionalInformation(const DbError& e)
{
    // A failure without a number of the database shows none rather than a made-up one.
    const QString number = e.number() >= 0 ? "Error number " + hexNumber(e.number()) + kNewLine : QString();
    return kNewLine + kNewLine + "Additional information:" + kNewLine + number + e.description() + kNewLine + kNewLine +
           "Please contact software support.";
}

// A consistent copy of the closed data file, taken through the database engine as the backup
// takes its copies: written under a temporary name beside the copy's own, open to no more users
// than the data file, and renamed to target only when complete. An upgrade killed half-way leaves
// only the temporary file (and its journal), which the next log-in sweeps away; target is either
// a complete copy or as it was.
void copyDataFile(const QString& source, const QString& target)
{
    const QString temp = TempFiles::PathFor(target);
    const auto removeTemp = [&temp] {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    };
    if (!TempFiles::CreatePrivate(temp, source))
        throw DbError(-1, QStringLiteral("The copy \"%1\" cannot be written.").arg(QDir::toNativeSeparators(target)));
    {
        QSqlDatabase db = Db::open(kCopyConnection, source, true);
        try {
            Db::exec(db, "VACUUM INTO ?", {temp}).finish();
        } catch (...) {
            db.close();
            QSqlDatabase::removeDatabase(kCopyConnection);
            removeTemp();
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kCopyConnection);
    if (!TempFiles::PutInPlace(temp, target)) {
        removeTemp();
        throw DbError(-1, QStringLiteral("The copy \"%1\" cannot be replaced.").arg(QDir::toNativeSeparators(target)));
    }
}

} // namespace

QString CopyName(const QString& dataFile, const QDateTime& at)
{
    return dataFile + vb::FormatDate(at, "_yyyymmdd_hhnn_ss");
}

bool UpgradeDataFile(IProgress* progress, bool quiet)
{
    AppEnvironment& e = env();
    BusyPointer busy;
    QList<HistoryRow> rows;
    const HistoryRow* current = nullptr; // the row a failure is reported against
    QString copyName;
    std::optional<Transaction> tx;

    try {
        // 1. The file's revision, and the statements newer than it.
        const QString stored = e.GetSetting("VersionRevision").trimmed();
        static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
        if (!digits.match(stored).hasMatch()) {
            const QString shown = stored.isEmpty() ? QStringLiteral("no revision") : "the revision \"" + stored + "\"";
            prompt().msgBox(nullptr, "The data file records " + shown + " of its table layout, so the upgrade it may need "
                            "cannot be worked out. Nothing has been changed." + kNewLine + kNewLine +
                            "Please restore the data file from a backup copy or contact software support.",
                            MsgBox::Critical, "Critical Error");
            closeDatabase();
            return false;
        }
        {
            QSqlDatabase history = e.HistoryConnection();
            {
                QSqlQuery q = Db::exec(history,
                                       "SELECT VersionMajor, VersionMinor, VersionRevision, Sequence, Script FROM History "
                                       "WHERE VersionRevision > ? ORDER BY VersionRevision, Sequence",
                                       {stored.toLongLong()});
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString()});
            }
            history.close();
        }

        // 2. Nothing to do.
        if (rows.isEmpty()) return true;

        // 3. The newest row, and the name of the copy.
        const HistoryRow& last = rows.last();
        current = &last;
        const QDateTime now = services().now();
        copyName = CopyName(e.DataFile(), now);

        if (!quiet) {
            // 4. Ask; on Yes take the copy of the closed file.
            const QString text =
                "Your data file is out of date. It has to be upgraded to the latest version before you can continue "
                "using Quorvel." + kNewLine + kNewLine + "      Your version:   \t" + e.GetSetting("VersionMajor") + "." +
                e.GetSetting("VersionMinor") + " revision " + e.GetSetting("VersionRevision") + kNewLine +
                "      Latest version: \t" + last.major + "." + last.minor + " revision " + last.revision + kNewLine +
                kNewLine + "A backup copy of your existing data file will be created with the name '" + copyName +
                "'." + kNewLine + "Would you like to upgrade your data file now?";
            const int answer = prompt().msgBox(nullptr, text, int(MsgBox::YesNo) | MsgBox::Question, "Upgrade required");
            if (answer != MsgBox::Yes) {
                closeDatabase();
                return false;
            }
            closeDatabase();
            copyDataFile(e.ConnectionString(), e.DataPath() + copyName + e.DataFileExtension());
        } else {
            // 5.
            closeDatabase();
        }

        // 6.
        if (progress) {
            progress->setLabel("Upgrading data file ... please wait");
            progress->setProgress(0);
        }

        // 7. One transaction for every statement and the version settings.
        busy.show(true);
        const int n = rows.size();
        QSqlDatabase db = e.Connection();
        tx.emplace(db);

        // 8.
        for (int i = 0; i < n; ++i) {
            current = &rows[i];
            if (progress) progress->setLabel(QStringLiteral("Upgrading data file ... step %1 of %2").arg(i + 1).arg(n));
            Db::exec(db, rows[i].script).finish();
            if (progress) progress->setProgress(double(i + 1) / n);
        }

        // 9.
        current = &last;
        e.SaveSetting("VersionMajor", last.major);
        e.SaveSetting("VersionMinor", last.minor);
        e.SaveSetting("VersionRevision", last.revision);

        // 11. Commit; only a file that really holds the new layout is reported as upgraded.
        tx->commit();
        tx.reset();
        busy.show(false);

        // 10.
        if (!quiet)
            prompt().msgBox(nullptr, "Successfully upgraded you data file to the latest version (" + last.major + "." + last.minor +
                                " revision " + last.revision + ")." + kNewLine +
                                "You can safely remove the backup file (" + copyName +
                                ") if you do not experience any problems after this upgrade.",
                            MsgBox::Information, "Upgrade");
        return true;
    } catch (const DbError& error) {
        // Undo first, so nothing stays locked while the message is open.
        if (tx) {
            tx->rollback();
            tx.reset();
        }
        busy.show(false);
        if (quiet) {
            prompt().msgBox(nullptr, "An error has occurred while configuring the data file." + additionalInformation(error),
                            MsgBox::Critical, "Critical Error");
        } else if (current) {
            prompt().msgBox(nullptr, "An error has occurred while upgrading the data file. All changes have been rolled back. "
                            "If you experience problems with your data file after this, please restore the file from "
                            "the backup copy (" + copyName + ")" + additionalInformation(error),
                            MsgBox::Critical,
                            "Critical Error (" + current->major + "." + current->minor + "." + current->revision +
                                " step " + current->sequence + ")");
        } else {
            prompt().msgBox(nullptr, "An error has occurred while checking whether the data file needs to be upgraded. "
                            "Nothing has been changed." + additionalInformation(error),
                            MsgBox::Critical, "Critical Error");
        }
        try {
            closeDatabase();
        } catch (const DbError&) {
        }
        return false;
    }
}

} // namespace modUpgrade
