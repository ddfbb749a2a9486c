/*
 * Checks the appointment book's rules against a fresh data file from DataFileFixture: day sheets
 * with their quarter-hour slots, opening figures carried from sheet to sheet, practitioners with
 * their grid columns and income accounts, and the grid's patient and appointment look-ups. Each
 * test calls the static rules in Timesheets, Practitioners, PractitionerColumns, AppointmentRules,
 * ProcedureNotes and AppointmentSearch, then reads the tables directly through the fixture's count
 * and value helpers. The fixture's other helpers write the rows those rules read: medicalParent
 * sets up the practice income account, add makes a practitioner, slot finds a slot's line number
 * and bill writes a bill with its lines. Tests that try several cases on one file wrap each case
 * in a savepoint and roll it back, so no case sees another's rows.
 */
#include "AnotherUserSaving.h"
#include "DataFileFixture.h"

#include "accounts/AccountCode.h"
#include "medical/AppointmentRules.h"
#include "medical/AppointmentSearch.h"
#include "medical/ProcedureNotes.h"
#include "medical/PractitionerColumns.h"
#include "medical/Practitioners.h"
#include "medical/Timesheets.h"
#include "platform/Db.h"
#include "platform/Vb.h"

// The appointment book's rules on a fresh data file: day sheets with their slots and opening
// figures, the practitioners with their columns and income accounts, and the grid's look-ups.
class AppointmentBookTest : public DataFileFixture {
protected:
    // Both helpers run a single-value query on the fixture's connection; count turns the result
    // into an int, so a NULL or missing value reads as 0.
    int count(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values).toInt(); }
    QVariant value(const QString& sql, const QVariantList& values = {}) { return Db::scalar(db(), sql, values); }

    // The practice's income account "TopLevelMedicalIncome" with the range S to E (and the
    // accounts of the given codes already under it).
    void medicalParent(double S, double E, const QStringList& children = {})
    {
        // Strips the role from any account already holding it, so the row inserted below is the
        // only TopLevelMedicalIncome account that Practitioners::Add can find.
        Db::exec(db(), "UPDATE BAccounts SET SpecialRole = NULL WHERE SpecialRole = 'TopLevelMedicalIncome'");
        // A one-number range becomes that number's text; otherwise the code is "S - E", so 4100
        // and 4199 give "4100 - 4199", the form the parent column of the children below refers to.
        const QString code = S == E ? AccountCode::NumberText(S) : QStringLiteral("%1 - %2").arg(S).arg(E);
        Db::exec(db(),
                 "INSERT INTO BAccounts (Account, ParentAccount, Description, [Level], HasChildren, CategoryAccount, "
                 "StartRange, EndRange, DataEntryRole, ReportRole, TaxCode, CashItem, Visible, Fixed, SpecialRole) "
                 "VALUES (?, '4000 - 4999', 'Practice income', 2, 0, '4000 - 4999', ?, ?, 'S', 'J', 'INP', 1, 1, 0, "
                 "'TopLevelMedicalIncome')",
                 {code, S, E});
        // Each child sits under the new parent with a range of its own number only, e.g. "4101"
        // gets 4101 to 4101, which marks that code as taken when the next sub-account is chosen.
        for (const QString& c : children)
            Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, StartRange, EndRange) VALUES (?, ?, ?, ?)",
                     {c, code, c.toDouble(), c.toDouble()});
        // Kept so tests can check that new practitioners' accounts hang under this parent and that
        // it is flagged as having children.
        parent = code;
    }
    Practitioners::Entry add()
    {
        // EXPECT rather than ASSERT, so a refused add is reported and the test still goes on with
        // whatever entry came back.
        const Practitioners::Added a = Practitioners::Add(db());
        EXPECT_EQ(a.Outcome, Practitioners::AddOutcome::Added);
        return a.Practitioner;
    }
    qint64 slot(qint64 sheet, const QString& time)
    {
        // An invalid QVariant from a missing slot converts to 0, the same value the procedure
        // tests pass to mean "no slot".
        return value("SELECT LineNumber FROM MTimesheetLines WHERE SheetNumber = ? AND [Time] = ?", {sheet, time}).toLongLong();
    }
    void bill(qint64 number, qint64 sheet, qint64 line, int boundColumn, int lines = 1)
    {
        // Bill lines are numbered number * 10 + i, e.g. bill 2 with two lines gets 20 and 21,
        // which keeps them apart from other bills' lines while a bill has fewer than ten.
        Db::exec(db(), "INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn, Client) VALUES (?, ?, ?, ?, 'X')",
                 {number, sheet, line, boundColumn});
        for (int i = 0; i < lines; ++i)
            Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode) VALUES (?, ?, '23')", {number, number * 10 + i});
    }

    // Account code of the income parent made by the latest medicalParent call; empty until it is
    // called.
    QString parent;
};

// Slots run every quarter hour from 07:00 to 17:45 inclusive: 11 hours of four slots is 44
// entries, and index 8 is two hours in, 09:00.
TEST_F(AppointmentBookTest, ASheetHasFortyFourQuarterHourSlotsAndIsWrittenWhole)
{
    const QStringList times = Timesheets::SlotTimes();
    ASSERT_EQ(times.size(), 44);
    EXPECT_EQ(times.first(), "07:00");
    EXPECT_EQ(times[8], "09:00");
    EXPECT_EQ(times.last(), "17:45");

    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = ?", {sheet}), 44);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = ? AND [Time] = '18:00'", {sheet}), 0);
    EXPECT_EQ(value("SELECT [Date] FROM MTimesheets WHERE [Number] = ?", {sheet}).toString(), "2025-03-05");
    EXPECT_EQ(Timesheets::SheetOn(db(), QDate(2025, 3, 5)), sheet);
    EXPECT_EQ(Timesheets::SheetOn(db(), QDate(2025, 3, 6)), 0);

    // A failure at the 30th slot leaves no sheet and no slot.
    Db::exec(db(), "CREATE TEMP TRIGGER Fail30 BEFORE INSERT ON MTimesheetLines "
                   "WHEN (SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = NEW.SheetNumber) = 29 "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    // After the failure only the 5 March sheet and its 44 lines remain, showing that the sheet row
    // and the 29 lines already written were undone together.
    EXPECT_THROW(Timesheets::CreateTimesheet(db(), QDate(2025, 3, 6)), DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines"), 44);
}

// Going to a day takes its sheet, or makes one; another user making that day's sheet at the same
// moment leaves one sheet between them, theirs.
TEST_F(AppointmentBookTest, GoingToADayMakesItsSheetOnceBetweenTwoUsers)
{
    // SheetFor returns an existing sheet's number and makes a sheet only for a day that has none.
    const qint64 made = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    EXPECT_EQ(Timesheets::SheetFor(db(), QDate(2025, 3, 5)), made);
    const qint64 next = Timesheets::SheetFor(db(), QDate(2025, 3, 6));
    EXPECT_NE(next, made);
    EXPECT_EQ(Timesheets::SheetOn(db(), QDate(2025, 3, 6)), next);

    qint64 theirs = 0;
    // The callback makes the 7 March sheet on the connection AnotherUserSaving hands it for the
    // same database file; SheetFor must then return that sheet and not write a second one.
    AnotherUserSaving other(db().databaseName(), [&](QSqlDatabase o) { theirs = Timesheets::CreateTimesheet(o, QDate(2025, 3, 7)); });
    EXPECT_EQ(Timesheets::SheetFor(db(), QDate(2025, 3, 7)), theirs);
    EXPECT_TRUE(other.join());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Date] = '2025-03-07'"), 1);
    // Three days with exactly one sheet each, so 3 * 44 lines; a duplicate 7 March sheet would add
    // another 44.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines"), 3 * 44);
}

TEST_F(AppointmentBookTest, OpeningFiguresCarryThePreviousSheetAndItsDaysTakings)
{
    // With no earlier sheet the carried cash is 0.
    EXPECT_EQ(Timesheets::OpeningFor(db(), QDate(2025, 3, 5)).Cash, 0); // the first sheet
    const qint64 march5 = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    Db::exec(db(), "UPDATE MTimesheets SET OpeningCash = 100, OpeningCheque = 20, OpeningCredit = 7 WHERE [Number] = ?", {march5});

    struct Case {
        double introduced; // the drawer's petty cash of 5 March, which the day book counts as its cash
        double cash;
    };
    // With no takings on 5 March, the next day's cash is the previous OpeningCash plus its
    // IntroducedCash: 100 + 0 = 100, then 100 + 40 = 140; cheque and credit carry over unchanged
    // as 20 and 7.
    for (const Case& c : {Case{0, 100}, Case{40, 140}}) {
        Db::exec(db(), "UPDATE MTimesheets SET IntroducedCash = ? WHERE [Number] = ?", {c.introduced, march5});
        const Timesheets::OpeningFigures f = Timesheets::OpeningFor(db(), QDate(2025, 3, 6));
        EXPECT_EQ(f.Cash, c.cash);
        EXPECT_EQ(f.Cheque, 20);
        EXPECT_EQ(f.Credit, 7);
    }
    // The loop ends with IntroducedCash at 40, so CreateTimesheet stores the figure OpeningFor
    // would give, 140, as the new sheet's OpeningCash.
    const qint64 march9 = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 9));
    EXPECT_EQ(value("SELECT OpeningCash FROM MTimesheets WHERE [Number] = ?", {march9}).toDouble(), 140);

    // A sheet between takes the latest sheet before its day; one before all others, zeros.
    Db::exec(db(), "UPDATE MTimesheets SET OpeningCash = 500 WHERE [Number] = ?", {march9});
    // 7 March reads the latest sheet before it, 5 March, so setting the later 9 March sheet to 500
    // has no effect and the cash stays 140.
    EXPECT_EQ(Timesheets::OpeningFor(db(), QDate(2025, 3, 7)).Cash, 140);
    const qint64 march1 = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 1));
    // 1 March is earlier than every other sheet, so all three opening figures are written as zero.
    EXPECT_EQ(value("SELECT OpeningCash + OpeningCheque + OpeningCredit FROM MTimesheets WHERE [Number] = ?", {march1}).toDouble(), 0);
}

TEST_F(AppointmentBookTest, ASheetHoldingBillsOrNotesIsNotDeleted)
{
    const qint64 a = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    const qint64 b = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 6));
    Db::exec(db(), "INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator, [Procedure]) VALUES (1, ?, ?, 1, '')",
             {a, slot(a, "09:00")});

    // A procedure row whose Procedure is empty does not hold the sheet back, while a bill does;
    // the later note "x-ray" does.
    EXPECT_TRUE(Timesheets::DeleteRefusal(db(), a).isEmpty());
    bill(1, b, slot(b, "09:00"), 0);
    EXPECT_EQ(Timesheets::DeleteRefusal(db(), b), Timesheets::HoldsBillsMessage);
    EXPECT_EQ(Timesheets::DeleteTimesheet(db(), b), Timesheets::DeleteOutcome::Refused);
    // The refused delete leaves all 44 slot lines of sheet b in place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = ?", {b}), 44);

    EXPECT_EQ(Timesheets::DeleteTimesheet(db(), a), Timesheets::DeleteOutcome::Deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheets WHERE [Number] = ?", {a}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE SheetNumber = ?", {a}), 0);
    // Deleting the sheet also removed the procedure row that had no content.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures"), 0); // the empty procedure row went with it

    const qint64 c = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 7));
    Db::exec(db(), "INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator, Notes) VALUES (2, ?, ?, 1, 'x-ray')",
             {c, slot(c, "10:00")});
    // Notes alone are enough for a procedure row to hold the sheet.
    EXPECT_EQ(Timesheets::DeleteTimesheet(db(), c), Timesheets::DeleteOutcome::Refused);
}

TEST_F(AppointmentBookTest, ANewPractitionersAccountIsTheChartsNextSubAccount)
{
    struct Case {
        double S, E;
        QStringList children;
        QStringList codes; // of the practitioners added one after another
    };
    // Traces: under 4100 to 4199 with 4101 and 4102 taken, new accounts are 4103 then 4104; a
    // one-number range 4100 gets decimal sub-accounts 4100.1, 4100.2; with .1 to .8 taken they are
    // 4100.9 then 4101; a full range 4100 to 4102 still gives 4103.
    const Case cases[] = {
        {4100, 4199, {"4101", "4102"}, {"4103", "4104"}},
        {4100, 4100, {}, {"4100.1", "4100.2"}},
        {4100, 4100, {"4100.1", "4100.2", "4100.3", "4100.4", "4100.5", "4100.6", "4100.7", "4100.8"}, {"4100.9", "4101"}},
        {4100, 4102, {"4101", "4102"}, {"4103"}}, // past the end of a full range
    };
    for (const Case& c : cases) {
        // Each case gets its own income parent and practitioners; rolling back to the savepoint
        // removes them before the next case, and RELEASE then closes the savepoint.
        Db::exec(db(), "SAVEPOINT one");
        medicalParent(c.S, c.E, c.children);
        for (const QString& expected : c.codes) {
            const Practitioners::Added a = Practitioners::Add(db());
            ASSERT_EQ(a.Outcome, Practitioners::AddOutcome::Added);
            // The parent code is streamed into the failure message to show which case failed.
            EXPECT_EQ(a.Account, expected) << parent.toStdString();
            QSqlQuery q = Db::exec(db(), "SELECT StartRange, EndRange, Description, SpecialRole, [Level], TaxCode, ReportRole, "
                                         "DataEntryRole, ParentAccount, HasChildren FROM BAccounts WHERE Account = ?",
                                   {expected});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toDouble(), expected.toDouble());
            EXPECT_EQ(q.value(1).toDouble(), expected.toDouble());
            EXPECT_EQ(q.value(2).toString(), "New");
            // The SpecialRole "Operator_<Number>" is the link later tests use to find a
            // practitioner's account from its number.
            EXPECT_EQ(q.value(3).toString(), QStringLiteral("Operator_%1").arg(a.Practitioner.Number));
            EXPECT_EQ(q.value(4).toInt(), 3);
            EXPECT_EQ(q.value(5).toString(), "INP");
            EXPECT_EQ(q.value(6).toString(), "J");
            EXPECT_EQ(q.value(7).toString(), "S");
            EXPECT_EQ(q.value(8).toString(), parent);
            EXPECT_EQ(q.value(9).toInt(), 0);
            // The posting rules know the new account.
            EXPECT_EQ(count("SELECT COUNT(*) FROM BAccountRules WHERE Account = ?", {expected}), 1);
        }
        // Once a sub-account exists under the parent, the parent is marked as having children.
        EXPECT_EQ(value("SELECT HasChildren FROM BAccounts WHERE Account = ?", {parent}).toInt(), 1);
        Db::exec(db(), "ROLLBACK TO one");
        Db::exec(db(), "RELEASE one");
    }
}

TEST_F(AppointmentBookTest, AtMostEightPractitionersEachWithTheLowestFreeColumn)
{
    // Each new practitioner takes the lowest free bound column, so five adds give columns 0 to 4
    // in order.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(add().BoundColumn, i);
    const QList<Practitioners::Entry> all = Practitioners::List(db());
    ASSERT_EQ(all.size(), 5);
    const qint64 third = value("SELECT [Number] FROM MOperators WHERE BoundColumn = 2").toLongLong();
    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    Db::exec(db(), "UPDATE MTimesheetLines SET Client_2 = 'Jane Citizen', Client_3 = 'John Smith' WHERE SheetNumber = ?", {sheet});
    // Deleting the column-2 practitioner blanks Client_2 on every slot, leaves the neighbouring
    // Client_3 bookings and removes the account carrying its role.
    ASSERT_TRUE(Practitioners::Delete(db(), third));
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE Client_2 <> ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MTimesheetLines WHERE Client_3 = 'John Smith'"), 44);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts WHERE SpecialRole = ?", {Practitioners::Role(third)}), 0);
    // The freed column 2 is the lowest free one again, so the next practitioner reuses it.
    EXPECT_EQ(add().BoundColumn, 2);

    // Inactive practitioners count too.
    Practitioners::SetActive(db(), third + 1, false);
    // Five practitioners plus three more makes eight, counting the inactive one, so the ninth add
    // is refused with LimitReached and writes neither a practitioner nor an account.
    for (int i = 5; i < 8; ++i) add();
    const int accounts = count("SELECT COUNT(*) FROM BAccounts");
    EXPECT_EQ(Practitioners::Add(db()).Outcome, Practitioners::AddOutcome::LimitReached);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts"), accounts);
}

TEST_F(AppointmentBookTest, WithoutTheIncomeAccountNothingIsAdded)
{
    // With no account holding the income role, Add returns NoIncomeAccount before writing any
    // practitioner or account row.
    Db::exec(db(), "UPDATE BAccounts SET SpecialRole = NULL WHERE SpecialRole = 'TopLevelMedicalIncome'");
    const int accounts = count("SELECT COUNT(*) FROM BAccounts");
    EXPECT_EQ(Practitioners::Add(db()).Outcome, Practitioners::AddOutcome::NoIncomeAccount);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts"), accounts);
}

TEST_F(AppointmentBookTest, RenamingKeepsTheAccountInStepAndTakesAnyText)
{
    const Practitioners::Entry p = add();
    const QString role = Practitioners::Role(p.Number);
    // Quotes, percent signs and underscores are stored as typed in both the practitioner's name
    // and its account description.
    for (const QString& name : {QStringLiteral("Dr O'Neil \"Jo\""), QStringLiteral("100% _Kim_")}) {
        EXPECT_TRUE(Practitioners::Rename(db(), p.Number, name));
        EXPECT_EQ(value("SELECT [Name] FROM MOperators WHERE [Number] = ?", {p.Number}).toString(), name);
        EXPECT_EQ(value("SELECT Description FROM BAccounts WHERE SpecialRole = ?", {role}).toString(), name);
    }
    // A name of blanks only is refused, and the last good name stays.
    EXPECT_FALSE(Practitioners::Rename(db(), p.Number, "  "));
    EXPECT_EQ(value("SELECT [Name] FROM MOperators WHERE [Number] = ?", {p.Number}).toString(), "100% _Kim_");
}

TEST_F(AppointmentBookTest, APractitionerWithRecordsIsNotDeleted)
{
    const Practitioners::Entry p = add();
    add();
    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    const QString account = value("SELECT Account FROM BAccounts WHERE SpecialRole = ?", {Practitioners::Role(p.Number)}).toString();
    // Each statement is one kind of record tying the practitioner down: a bill in its bound
    // column, a procedure naming it as operator, a transaction on its account, and a bill line on
    // its account.
    const QString records[] = {
        QStringLiteral("INSERT INTO MBills ([Number], SheetNumber, SheetLineNumber, BoundColumn) VALUES (1, %1, 1, 0)").arg(sheet),
        QStringLiteral("INSERT INTO MProcedures ([Number], SheetNumber, SheetLineNumber, Operator, [Procedure]) VALUES (1, %1, 1, %2, 'Suture')")
            .arg(sheet)
            .arg(p.Number),
        QStringLiteral("INSERT INTO BTransactions ([Number], Account) VALUES (1, '%1')").arg(account),
        QStringLiteral("INSERT INTO MBillLines (BillNumber, LineNumber, Account) VALUES (9, 1, '%1')").arg(account),
    };
    // Each record is written under a savepoint and rolled back, so each refusal is caused by that
    // one record alone.
    for (const QString& sql : records) {
        Db::exec(db(), "SAVEPOINT one");
        Db::exec(db(), sql);
        EXPECT_EQ(Practitioners::DeleteRefusal(db(), p.Number), Practitioners::HasRecordsMessage) << sql.toStdString();
        EXPECT_FALSE(Practitioners::Delete(db(), p.Number));
        EXPECT_EQ(count("SELECT COUNT(*) FROM MOperators"), 2);
        Db::exec(db(), "ROLLBACK TO one");
        Db::exec(db(), "RELEASE one");
    }
    // A bill in another practitioner's column stands in no way.
    bill(2, sheet, slot(sheet, "09:00"), 1);
    EXPECT_TRUE(Practitioners::Delete(db(), p.Number));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAccounts WHERE Account = ?", {account}), 0);
}

TEST_F(AppointmentBookTest, ColumnsFollowTheActivePractitionersBoundColumns)
{
    const Practitioners::Entry a = add(), b = add(), c = add();
    Practitioners::Rename(db(), c.Number, "Carol");
    Practitioners::SetActive(db(), a.Number, false);
    // The first practitioner is inactive, so only the two active ones come back.
    const PractitionerColumns columns = PractitionerColumns::Read(db());
    ASSERT_EQ(columns.count(), 2);
    EXPECT_EQ(columns.at(1)->Number, b.Number);
    EXPECT_EQ(columns.at(1)->Field(), "Client_1");
    EXPECT_EQ(columns.at(2)->BoundColumn, 2);
    EXPECT_EQ(columns.at(2)->Name, "Carol");
    // Index 0 is the time column and 3 is past the last practitioner; both give nullptr, and
    // gridColumnOf returns -1 for the inactive practitioner's bound column 0.
    EXPECT_EQ(columns.at(0), nullptr);
    EXPECT_EQ(columns.at(3), nullptr);
    EXPECT_EQ(columns.gridColumnOf(2), 2);
    EXPECT_EQ(columns.gridColumnOf(0), -1);
}

TEST_F(AppointmentBookTest, TheGridsLookUpsMatchTypedTextLiterally)
{
    struct Client {
        const char *number, *name, *first, *last, *address, *suburb;
        int supplier;
    };
    for (const Client& c : {Client{"C1", "Jones Smith", "Jo", "Jones", "1 High St", "Ryde", 0},
                            Client{"C2", "Acme Smash", "Bob", "Brown", "2 Low St", "Epping", 1},
                            Client{"C3", "Mary Jo-Ann", "Mary", "Smalls", "3 Mid St", "Hornsby", 0},
                            Client{"C4", "100% Pure", "", "", "", "", 0},
                            Client{"C5", "100 Pure", "", "", "", "", 0},
                            Client{"C6", "O'Brien \"Bo\"", "", "", "", "", 0}})
        Db::exec(db(), "INSERT INTO BClients ([Number], [Name], ContactFirst, ContactLast, Address, Suburb, Supplier) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {c.number, c.name, c.first, c.last, c.address, c.suburb, c.supplier});
    // Collects just the names of the patients matched, in the order MatchingPatients returns them.
    auto names = [&](const QString& typed) {
        QStringList out;
        for (const AppointmentRules::Patient& p : AppointmentRules::MatchingPatients(db(), typed)) out << p.Name;
        return out;
    };
    // Every typed word must match somewhere in a client's fields: "jo sm" finds Jones Smith by its
    // name, and Mary Jo-Ann by "jo" in the name and "sm" in the contact's last name Smalls.
    EXPECT_EQ(names("jo sm"), (QStringList{"Jones Smith", "Mary Jo-Ann"}));
    EXPECT_EQ(names("sm"), (QStringList{"Acme Smash", "Jones Smith", "Mary Jo-Ann"})); // suppliers too
    // A percent sign matches only itself, so "100 Pure" stays out; quotes in the typed text also
    // match literally.
    EXPECT_EQ(names("100%"), QStringList{"100% Pure"});
    EXPECT_EQ(names("o'brien \"b"), QStringList{"O'Brien \"Bo\""});
    EXPECT_TRUE(names("  ").isEmpty());
    // Suburb text is not matched: "ryde jo" finds nothing although Jones Smith is in Ryde, so
    // value(0, {}) returns an empty Patient.
    const AppointmentRules::Patient first = AppointmentRules::MatchingPatients(db(), "ryde jo").value(0, {});
    EXPECT_TRUE(first.Name.isEmpty());
    const AppointmentRules::Patient jones = AppointmentRules::MatchingPatients(db(), "jones").value(0);
    // The list text is the name followed by the address and suburb in brackets; NameOfListText
    // takes the name back out.
    EXPECT_EQ(jones.ListText(), "Jones Smith (1 High St, Ryde)");
    EXPECT_EQ(AppointmentRules::NameOfListText(jones.ListText()), "Jones Smith");

    // Whole names match regardless of case; an underscore is not a wildcard and part of a name
    // ("Jones") is not a match.
    EXPECT_TRUE(AppointmentRules::IsClientName(db(), "JONES SMITH"));
    EXPECT_TRUE(AppointmentRules::IsClientName(db(), "o'brien \"bo\""));
    EXPECT_FALSE(AppointmentRules::IsClientName(db(), "100_ Pure"));
    EXPECT_FALSE(AppointmentRules::IsClientName(db(), "Jones"));
}

TEST_F(AppointmentBookTest, ClearingABillDeletesThatColumnsBillWithItsLines)
{
    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    const qint64 nine = slot(sheet, "09:00");
    // Both bills share the 09:00 slot in columns 0 and 1, each with two lines, so only the column
    // argument tells them apart.
    bill(1, sheet, nine, 0, 2);
    bill(2, sheet, nine, 1, 2);
    EXPECT_EQ(AppointmentRules::BillOf(db(), nine, 1), 2);
    // A column with no bill in the slot gives 0.
    EXPECT_EQ(AppointmentRules::BillOf(db(), nine, 2), 0);
    // Only column 1's bill and its lines go; bill 1 in column 0 keeps both of its lines.
    AppointmentRules::DeleteBill(db(), nine, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines WHERE BillNumber = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines WHERE BillNumber = 1"), 2);
}

TEST_F(AppointmentBookTest, ADaysTakingsAreReadByIndex)
{
    QStringList plan;
    // The fourth column of SQLite's EXPLAIN QUERY PLAN output is the step's text, which is
    // searched below for index use.
    QSqlQuery q = Db::exec(db(), "EXPLAIN QUERY PLAN SELECT SUM(SumOfCash), SUM(SumOfCheque) FROM QDaybook WHERE [Date] = ?",
                           {"2025-03-05"});
    while (q.next()) plan << q.value(3).toString();
    const QString text = plan.join("; ");
    EXPECT_TRUE(text.contains("SEARCH t USING INDEX BTransactions_BankedDay")) << text.toStdString();
    EXPECT_TRUE(text.contains("SEARCH t USING INDEX BTransactions_ChequeDay")) << text.toStdString();
    // No step may scan t, the alias the daybook's transaction reads use, in full.
    EXPECT_FALSE(text.contains("SCAN t")) << text.toStdString();
    // The banking of each sheet of the day, by its bank row, and that row's lines.
    EXPECT_TRUE(text.contains("SEARCH b USING INDEX BTransactions_Reference")) << text.toStdString();
    EXPECT_FALSE(text.contains("SCAN b") || text.contains("SCAN c")) << text.toStdString();
}

TEST_F(AppointmentBookTest, AProcedureRowIsMadeOnceForTheColumnsPractitioner)
{
    const Practitioners::Entry first = add();
    const Practitioners::Entry second = add();
    // With the first practitioner inactive, grid column 1 shows the second, so the procedure row
    // must carry the second's number as operator.
    Practitioners::SetActive(db(), first.Number, false); // grid column 1 is now the second practitioner
    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2025, 3, 5));
    const qint64 line = slot(sheet, "09:00");
    const PractitionerColumns columns = PractitionerColumns::Read(db());

    // Each refused Open, for the time column's nullptr entry, sheet 0 or slot 0, writes no
    // procedure row.
    EXPECT_FALSE(ProcedureNotes::Open(db(), sheet, line, columns.at(0)));   // the time column
    EXPECT_FALSE(ProcedureNotes::Open(db(), 0, line, columns.at(1)));       // no sheet
    EXPECT_FALSE(ProcedureNotes::Open(db(), sheet, 0, columns.at(1)));      // no slot
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures"), 0);

    const auto note = ProcedureNotes::Open(db(), sheet, line, columns.at(1));
    ASSERT_TRUE(note);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures WHERE [Number] = ? AND SheetNumber = ? AND SheetLineNumber = ? "
                    "AND Operator = ?",
                    {note->Number, sheet, line, second.Number}),
              1);
    // Opening the same slot and column again returns the row made before instead of adding one.
    EXPECT_EQ(ProcedureNotes::Open(db(), sheet, line, columns.at(1))->Number, note->Number);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MProcedures"), 1);

    ProcedureNotes::Save(db(), {note->Number, " Excision ", "left arm"});
    const qint64 other = ProcedureNotes::Open(db(), sheet, slot(sheet, "09:15"), columns.at(1))->Number;
    ProcedureNotes::Save(db(), {other, "biopsy", ""});
    ProcedureNotes::Save(db(), {ProcedureNotes::Open(db(), sheet, slot(sheet, "10:00"), columns.at(1))->Number, "Excision", ""});
    // Known procedures are distinct and trimmed, so " Excision " and "Excision" count once, and
    // are ordered without regard to case, putting "biopsy" before "Excision".
    EXPECT_EQ(ProcedureNotes::KnownProcedures(db()), (QStringList{"biopsy", "Excision"}));
    // Saving the notes in one Save and reopening gives them back for the same slot.
    EXPECT_EQ(ProcedureNotes::Open(db(), sheet, line, columns.at(1))->Notes, "left arm");
}

TEST_F(AppointmentBookTest, TheSearchFindsEveryWordInAnyColumnOnEverySheetLatestFirst)
{
    const qint64 monday = Timesheets::CreateTimesheet(db(), QDate(2024, 3, 4));
    const qint64 tuesday = Timesheets::CreateTimesheet(db(), QDate(2024, 3, 5));
    auto book = [&](qint64 sheet, const QString& time, int column, const QString& name) {
        Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET Client_%1 = ? WHERE LineNumber = ?").arg(column),
                 {name, slot(sheet, time)});
    };
    book(monday, "09:15", 0, "John Smith");
    // Columns 0 and 12 of the same slot hold the same name, yet it yields one hit.
    book(monday, "09:15", 12, "John Smith");   // the same name twice in one slot: one hit
    book(tuesday, "10:00", 15, "SMITH, JOANNE");
    book(tuesday, "11:00", 3, "John Brown");     // one word only
    book(tuesday, "11:15", 4, "50% Smith_x \"Jo\"");

    // A search for "jo" alone gives no result list at all, while "sm jo" gives one.
    EXPECT_FALSE(AppointmentSearch::Find(db(), "jo"));
    const QList<AppointmentSearch::Hit> hits = *AppointmentSearch::Find(db(), "sm jo");
    // Every typed word must appear: John Brown has "jo" but no "sm", so three hits remain.
    ASSERT_EQ(hits.size(), 3);
    // Hits run latest first, Tuesday 11:15, Tuesday 10:00, then Monday 09:15, each shown as the
    // name followed by the date and time in brackets.
    EXPECT_EQ(hits[0].Text(), "50% Smith_x \"Jo\" (5/03/24 11:15)");
    EXPECT_EQ(hits[1].Text(), "SMITH, JOANNE (5/03/24 10:00)");
    EXPECT_EQ(hits[2].Text(), "John Smith (4/03/24 09:15)");
    EXPECT_EQ(hits[2].LineNumber, slot(monday, "09:15"));

    // Wildcards and quotes match themselves only.
    EXPECT_EQ(AppointmentSearch::Find(db(), "50%")->size(), 1);
    EXPECT_EQ(AppointmentSearch::Find(db(), "h_x")->size(), 1);
    // The underscore matches only itself: "h_x" is in "Smith_x", while "h_j" and "5%h" appear
    // nowhere.
    EXPECT_EQ(AppointmentSearch::Find(db(), "h_j")->size(), 0);
    EXPECT_EQ(AppointmentSearch::Find(db(), "\"Jo\"")->size(), 1);
    EXPECT_EQ(AppointmentSearch::Find(db(), "5%h")->size(), 0);
}

TEST_F(AppointmentBookTest, TheSearchListsASlotsNamesOnceEachAlphabetically)
{
    const qint64 sheet = Timesheets::CreateTimesheet(db(), QDate(2024, 3, 4));
    const qint64 line = slot(sheet, "09:15");
    // Names go into every second column, 0 to 12; the empty name and "Bob Brown" do not match
    // "smith".
    const QStringList names = {"Zoe Smith", "", "adam smith", "JO SMITH", "Bob Brown", "Jo Smith", "Émile Smith"};
    for (int c = 0; c < names.size(); ++c)
        Db::exec(db(), QStringLiteral("UPDATE MTimesheetLines SET Client_%1 = ? WHERE LineNumber = ?").arg(c * 2),
                 {names[c], line});
    Db::exec(db(), "UPDATE MTimesheetLines SET Client_1 = 'Ann Smith' WHERE LineNumber = ?", {slot(sheet, "09:30")});

    const QList<AppointmentSearch::Hit> hits = *AppointmentSearch::Find(db(), "smith");
    QStringList found;
    // Names are lowered here so the check does not depend on which casing of a duplicate the
    // search keeps.
    for (const AppointmentSearch::Hit& hit : hits) found << hit.Name.toLower() + '@' + hit.Time.left(5);
    // Latest slot first; in a slot each name once (whatever its case), ordered without regard to case.
    EXPECT_EQ(found, (QStringList{"ann smith@09:30", "adam smith@09:15", "jo smith@09:15", "zoe smith@09:15",
                                  "émile smith@09:15"}));
    // After Ann's 09:30 hit, index 1 is the first hit of the 09:15 slot, which is the line written
    // above.
    EXPECT_EQ(hits[1].LineNumber, line);
}
