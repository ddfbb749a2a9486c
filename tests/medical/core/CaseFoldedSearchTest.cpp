#include "DataFileFixture.h"

#include "cashbook/ClientLookup.h"
#include "cashbook/ReceiptGrouping.h"
#include "controls/GridCellValue.h"
#include "controls/SearchQuery.h"
#include "medical/AppointmentRules.h"
#include "medical/AppointmentSearch.h"
#include "medical/Timesheets.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/TextFold.h"

// Every search that ignores case does so for every letter, not only A to Z: the record search
// by payee, the client look-up of a typed payee, the appointment book's patient look-up and its
// search, and a recordset's LIKE, on one data file (this program links every one of them); and the
// type-ahead of lists and of the receipt grouping's payee.
class CaseFoldedSearchTest : public DataFileFixture {};

TEST_F(CaseFoldedSearchTest, EveryLetterIsMatchedWithoutRegardToCase)
{
    const struct {
        const char* stored;
        const char* typed;
        bool found;
    } cases[] = {
        {"Иванов Сергей Петрович", "Сергей", true},
        {"Иванов Сергей Петрович", "сергей", true},
        {"Иванов Сергей Петрович", "СЕРГЕЙ петр", true},
        {"Иванов Сергей Петрович", "Сергеев", false},
        {"Οδυσσέας Ελύτης", "ΟΔΥΣΣΈΑΣ", true}, // the final sigma as the capital
        {"Οδυσσέας Ελύτης", "ελύτης", true},
        {"Οδυσσέας Ελύτης", "ελυτης", false}, // accents count
        {"Café Olé", "CAFÉ", true},
        {"Café Olé", "olé", true},
        {"Café Olé", "Cafe", false},
        {"Straße Bäckerei", "STRASSE", true},
        {"Straße Bäckerei", "bäckerei", true},
        {"STRASSE Müller", "straße", true},
        {"STRASSE Müller", "Strase", false},
        {"100% Smith_x", "SMITH_X", true},
        {"100% Smith_x", "smithx", false}, // wildcards match themselves only
        {"Größe_2 50%", "GRÖSSE_2 50%", true},
        {"Größe_2 50%", "grösse2", false},
        // A text of A to Z alone holds a typed word whose folding is A to Z too, and no other.
        {"Strasse Bakery", "straße", true},
        {"Cafe Ole", "CAFÉ", false},
        {"Sergei", "сергей", false},
        // Other letters that fold into A to Z: the dotless i, the long s, the Kelvin sign, ligatures.
        {"Kıvanç Dalgıç", "KIVANÇ", true},
        {"Kıvanç Dalgıç", "dalgi", true},
        {"Kivanc", "kıvanç", false},
        {"Meſſe Hall", "MESSE", true},
        {"Oﬃce Supplies", "office", true},
        {"Oﬃce Supplies", "OFFI", true},
        {"Office Supplies", "Oﬃce", true},
        {"273 \u212A", "k", true},
        {"Heat 273 k", "\u212A", true},
        {"İstanbul", "İSTANBUL", true},
    };

    QSqlDatabase db = env().Connection();
    const qint64 sheet = Timesheets::CreateTimesheet(db, QDate(2024, 3, 4));
    const qint64 slot = Db::scalar(db, "SELECT MIN(LineNumber) FROM MTimesheetLines WHERE SheetNumber = ?", {sheet}).toLongLong();
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf8(c.stored), typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(stored, typed).toStdString());
        Db::exec(db, "DELETE FROM BTransactions");
        Db::exec(db, "DELETE FROM BClients");
        Db::exec(db, "INSERT INTO BTransactions ([Number], ParentNumber, [Date], Details, Amount, Payment) "
                     "VALUES (7, 0, '2024-03-04', ?, 10, 1)",
                 {stored});
        Db::exec(db, "INSERT INTO BClients ([Number], [Name], ContactFirst, Supplier) VALUES ('P1', ?, 'Al', 0)", {stored});
        Db::exec(db, "UPDATE MTimesheetLines SET Client_3 = ? WHERE LineNumber = ?", {stored, slot});

        const SearchQuery::Statement search = SearchQuery::Build(SearchQuery::Payment, "Payee", typed, QDate(2024, 6, 30));
        EXPECT_EQ(Db::scalar(db, search.sql, search.values).toLongLong(), c.found ? 7 : 0) << "record search";
        EXPECT_EQ(ClientLookup::FirstNameContaining(db, typed), c.found ? "P1" : "") << "client look-up";
        EXPECT_EQ(AppointmentRules::MatchingPatients(db, typed).size(), c.found ? 1 : 0) << "patient look-up";
        EXPECT_EQ(AppointmentSearch::Find(db, typed)->size(), c.found ? 1 : 0) << "appointment search";
        Recordset rs;
        rs.Open(db, "SELECT [Number], [Name] FROM BClients");
        EXPECT_EQ(rs.Find(QStringLiteral("[Name] LIKE '*") + typed + QStringLiteral("*'")), c.found) << "recordset LIKE";
        // The whole name typed in capitals ("STRASSE BÄCKEREI") is the client's own.
        EXPECT_TRUE(AppointmentRules::IsClientName(db, stored.toUpper())) << "client named";
    }

    // Type-ahead: the first entry that begins with what was typed, the rest of it selected from
    // where the typing ends in the entry ("STRASS" covers five letters of "Straße", "maß" four of
    // "MASSE").
    const struct {
        const char* typed;
        int entry;    // -1: none
        int selected; // from
    } typing[] = {
        {"сер", 1, 3}, {"ΟΔΥΣ", 2, 4}, {"cAFÉ", 3, 4}, {"STRASS", 4, 5}, {"maß", 5, 4}, {"Strase", -1, 0},
    };
    const QStringList entries = {"Alpha", "Сергей", "Οδυσσέας", "Café Olé", "Straße", "MASSE"};
    for (const auto& t : typing) {
        const QString typed = QString::fromUtf8(t.typed);
        SCOPED_TRACE(typed.toStdString());
        const int entry = GridCellValue::MatchListItem(entries, typed);
        ASSERT_EQ(entry, t.entry);
        if (entry < 0) continue;
        EXPECT_EQ(TextFold::MatchedPrefix(entries[entry], typed), t.selected);
        QList<ReceiptGrouping::Line> lines;
        for (const QString& e : entries) {
            ReceiptGrouping::Line line;
            line.Description = e;
            lines << line;
        }
        EXPECT_EQ(ReceiptGrouping::Search(lines, {}, {}, typed, {}), entry) << "receipt grouping's payee";
    }
}
