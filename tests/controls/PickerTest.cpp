/*
 * Tests PickerValue's helpers and the shared frmPicker window. Reduce turns a stored list entry
 * into the value a field keeps for a given action number. SplitCustomList splits a semicolon list
 * and the twip sizes give the window's size. The PickerTest fixture adds a tax code that holds a
 * hyphen and takes the shared picker from GetPicker; TearDown drops it, so each test starts with a
 * fresh instance. Tests call setExtraData before setAction, because setAction builds the list from
 * it (a bad statement throws from setAction), then setValue, then PlaceAt to show the window.
 */
#include "controls/PickerValue.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/aAccountList.h"
#include "platform/Db.h"

#include "DataFileFixture.h"
#include "WindowActivation.h"
#include "WindowPolls.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>

// ---- Value reductions ---------------------------------------------------------------------

struct ReduceCase {
    // The action number passed to Reduce, the value as stored, and the value Reduce must return.
    int action;
    QVariant stored;
    QVariant expected;
};

TEST(PickerValue, ReducesTheStoredValuePerAction)
{
    // Actions 7, 8 and 9 keep the code before " - ", trimmed. Actions 5 and 6 keep the first
    // character. Actions 3 and 10 keep the whole text. A date passes through unchanged, and a null
    // stays null.
    const QList<ReduceCase> cases = {
        {7, "GST - Goods and services tax", "GST"},
        {7, "N-T - Not taxable", "N-T"},     // a code holding "-" comes back whole
        {7, "N-T", "N-T"},                   // a bare code is kept
        {7, "FRE", "FRE"},
        {7, " GST  - padded ", "GST"},
        {8, "JO-ANN - Jo-Anne Smith", "JO-ANN"},
        {9, "104 - Consultation - long", "104"},
        {5, "P - Payments only", "P"},
        {6, "Income", "I"},
        {3, "Cash - x", "Cash - x"},         // lists without codes return the text
        {10, "a - b", "a - b"},
        {1, QDate(2025, 3, 1), QDate(2025, 3, 1)},
        {7, QVariant(), QVariant()},
    };
    for (const ReduceCase& c : cases) {
        const QVariant got = PickerValue::Reduce(c.action, c.stored);
        EXPECT_EQ(got, c.expected) << "action " << c.action << " value " << c.stored.toString();
    }
}

TEST(PickerValue, SplitsCustomListsKeepingEmptyEntries)
{
    // Empty entries are kept, including the one after a trailing semicolon: "a;;b;" gives four
    // entries.
    EXPECT_EQ(PickerValue::SplitCustomList("a;;b;"), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(PickerValue::SplitCustomList("one"), (QStringList{"one"}));
}

TEST(PickerValue, SizesInTwipsForTheStandardFont)
{
    // Width depends on the action, with 7 and 10 sharing 4950 twips. These are the twip sizes
    // checked in pixels below: 4950 by 2475 for tax codes, and 4125 by 2475 for accounts.
    EXPECT_EQ(PickerValue::WidthTwips(2, 8.25), 4125);
    EXPECT_EQ(PickerValue::WidthTwips(3, 8.25), 3300);
    EXPECT_EQ(PickerValue::WidthTwips(7, 8.25), 4950);
    EXPECT_EQ(PickerValue::WidthTwips(10, 8.25), 4950);
    EXPECT_EQ(PickerValue::HeightTwips(4, 8.25), 2475);
}

// ---- The picker window ----------------------------------------------------------------------

class PickerTest : public DataFileFixture {
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        Db::exec(db(), "INSERT INTO UTaxCodes (Code, Description, Rate, Type) VALUES ('N-T', 'Not taxable', 0, 'BAS')");
        picker = GetPicker();
    }
    void TearDown() override
    {
        DropPicker();
        DataFileFixture::TearDown();
    }
    // Twips become pixels at 1440 per inch on the picker's logical DPI, rounded and never below 1.
    // At 96 DPI, 4950 twips give 330 px, and 1 twip gives 0.07, which is clamped up to 1.
    int px(int twips, bool horizontal = true) const
    {
        const int dpi = horizontal ? picker->logicalDpiX() : picker->logicalDpiY();
        return qMax(1, int(std::lround(double(twips) * dpi / 1440.0)));
    }
    // The first row whose text matches exactly, or -1. Callers assert on the result where a
    // missing entry would make the test meaningless.
    static int rowOf(QListWidget* list, const QString& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) return i;
        return -1;
    }
    void showPicker() { picker->PlaceAt(QRect(100, 100, 80, 20)); }

    frmPicker* picker = nullptr;
};

TEST_F(PickerTest, OneSharedInstanceUntilDropped)
{
    EXPECT_EQ(GetPicker(), picker);
    EXPECT_EQ(picker->Action(), 0);
    EXPECT_FALSE(picker->isVisible());
    // An idle picker is shrunk to one pixel each way.
    EXPECT_EQ(picker->size(), QSize(px(1), px(1, false)));
    // After DropPicker, GetPicker builds a new instance back at action 0. It is stored in picker
    // so TearDown drops the live one.
    DropPicker();
    frmPicker* fresh = GetPicker();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Action(), 0);
    picker = fresh;
}

TEST_F(PickerTest, TaxCodeChosenFromTheListComesBackWhole)
{
    picker->setAction(7);
    QListWidget* list = picker->listOptions();
    ASSERT_TRUE(list->isVisibleTo(picker));
    EXPECT_GE(rowOf(list, "GST - Goods and services tax"), 0);
    QSignalSpy change(picker, &frmPicker::Change);
    // Choosing a row raises Change once, and Value gives the reduced code: "N-T" whole, even
    // though it holds a hyphen.
    list->setCurrentRow(rowOf(list, "N-T - Not taxable"));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(picker->Value().toString(), "N-T");
    list->setCurrentRow(rowOf(list, "GST - Goods and services tax"));
    EXPECT_EQ(picker->Value().toString(), "GST");
    EXPECT_EQ(picker->size(), QSize(px(4950), px(2475, false)));

    // A stored code finds its entry.
    picker->setValue("N-T");
    // A bare stored code selects the list entry that begins with it.
    EXPECT_EQ(list->currentItem()->text(), "N-T - Not taxable");
}

TEST_F(PickerTest, RolesGiveTheirFirstCharacter)
{
    picker->setAction(5);
    QListWidget* list = picker->listOptions();
    list->setCurrentRow(rowOf(list, "R - Receipts only"));
    EXPECT_EQ(picker->Value().toString(), "R");
    picker->setAction(6);
    ASSERT_GT(list->count(), 0);
    list->setCurrentRow(0);
    // The role list comes from the data file, so only the one-character reduction of row 0 is
    // checked.
    EXPECT_EQ(picker->Value().toString().size(), 1);
    EXPECT_EQ(picker->Value().toString(), list->item(0)->text().left(1));
}

TEST_F(PickerTest, CustomListsKeepEmptyEntriesAndRunStatements)
{
    picker->setExtraData("a;;b;");
    picker->setAction(10);
    QListWidget* list = picker->listCustom();
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    EXPECT_EQ(items, (QStringList{"a", "", "b", ""}));
    picker->setValue("b");
    // "b" sits at row 2 because the empty entry keeps row 1.
    EXPECT_EQ(list->currentRow(), 2);

    picker->setExtraData("SELECT Code FROM UTaxCodes WHERE Code IN ('GST', 'N-T') ORDER BY Code");
    picker->setAction(11);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "N-T");

    picker->setExtraData("SELECT Nothing FROM NoSuchTable");
    // The failing statement's DbError leaves setAction, and the custom list stays hidden.
    EXPECT_THROW(picker->setAction(11), DbError);
    EXPECT_FALSE(list->isVisibleTo(picker));
}

TEST_F(PickerTest, EveryValueSetRaisesChange)
{
    QSignalSpy change(picker, &frmPicker::Change);
    picker->setValue("x"); // idle, hidden
    picker->setAction(3);
    picker->setValue("Cash"); // preset before showing
    picker->setValue("Cash"); // same again
    picker->setValue("no such type");
    // Each of the four setValue calls raises Change, whether the picker is idle, the value
    // repeats, or it is not in the list. An unknown value leaves no row current.
    EXPECT_EQ(change.count(), 4);
    EXPECT_EQ(picker->listOptions()->currentRow(), -1);
}

TEST_F(PickerTest, DismissOnlyWhenShownAndInUse)
{
    QSignalSpy dismissed(picker, &frmPicker::Dismissed);
    picker->setAction(3);
    // Dismiss on a hidden picker raises nothing and keeps the action.
    picker->Dismiss(); // hidden
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(picker->Action(), 3);

    picker->setAction(0);
    showPicker();
    picker->Dismiss(); // shown but idle
    EXPECT_EQ(dismissed.count(), 0);

    picker->setExtraData("a;b");
    picker->setAction(10);
    picker->setValue("a");
    showPicker();
    ASSERT_TRUE(picker->isVisible());
    QVariant valueInEvent = "unset";
    QObject::connect(picker, &frmPicker::Dismissed, picker, [&] { valueInEvent = picker->Value(); });
    picker->Dismiss();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->Action(), 0);
    EXPECT_FALSE(picker->Value().isValid());
    // The value is cleared before Dismissed is raised, so a handler already sees an unset value.
    // The picker also returns to action 0 with no ExtraData and one-pixel size.
    EXPECT_FALSE(valueInEvent.isValid());
    EXPECT_FALSE(picker->ExtraData().isValid());
    EXPECT_EQ(picker->size(), QSize(px(1), px(1, false)));
}

TEST_F(PickerTest, ModalPlacementReturnsWhenDismissed)
{
    picker->setExtraData("a;b");
    picker->setAction(10);
    // Answered in the picker's modal run, once it takes the keys; the picker outlives the test,
    // the poll does not.
    WindowPolls polls;
    // The poll waits until the picker is visible, then chooses row 1 and presses Return inside the
    // modal run that PlaceAt(..., true) starts. PlaceAt returns only once that closes the picker.
    polls.whenFound([this]() -> QWidget* { return picker->isVisible() ? picker : nullptr; },
                    [this](QWidget*) {
                        picker->listCustom()->setCurrentRow(1);
                        QTest::keyClick(picker->listCustom(), Qt::Key_Return);
                    },
                    WindowPolls::Acts::WithKeys);
    QString last;
    QObject::connect(picker, &frmPicker::Change, picker, [&] { last = picker->Value().toString(); });
    picker->PlaceAt(QRect(10, 10, 50, 20), true);
    polls.endWithTest();
    EXPECT_EQ(last, "b");
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->Action(), 0);
}

TEST_F(PickerTest, KeysAndMouseCloseTheList)
{
    QSignalSpy dismissed(picker, &frmPicker::Dismissed);
    QSignalSpy change(picker, &frmPicker::Change);
    picker->setAction(3);
    showPicker();
    QTest::keyClick(picker->listOptions(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);

    picker->setAction(3);
    showPicker();
    QListWidget* list = picker->listOptions();
    const int row = rowOf(list, "Cheque");
    ASSERT_GE(row, 0);
    QString valueSeen;
    QObject::connect(picker, &frmPicker::Change, picker, [&] { valueSeen = picker->Value().toString(); });
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A click on an entry raises Change with that entry and then dismisses, which clears Value
    // again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(valueSeen, "Cheque");
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_FALSE(picker->Value().isValid());
}

TEST_F(PickerTest, CalendarShowsDatesAndIgnoresItsInitialDate)
{
    picker->setAction(1);
    QCalendarWidget* cal = picker->datePicker();
    ASSERT_TRUE(cal->isVisibleTo(picker));
    // For dates the window takes the calendar's size hint.
    EXPECT_EQ(picker->size(), cal->sizeHint());

    picker->setValue("not a date");
    // An unparsable value leaves the calendar on today, while Value keeps the text.
    EXPECT_EQ(cal->selectedDate(), QDate::currentDate());
    EXPECT_EQ(picker->Value().toString(), "not a date");

    picker->setValue(QDate(2025, 2, 14));
    EXPECT_EQ(cal->selectedDate(), QDate(2025, 2, 14));

    QSignalSpy change(picker, &frmPicker::Change);
    cal->setSelectedDate(QDate(1999, 10, 23));
    // The first selection change after setValue raises no Change; the next one does, and sets
    // Value to that date.
    EXPECT_EQ(change.count(), 0);
    cal->setSelectedDate(QDate(2025, 2, 20));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(picker->Value().toDate(), QDate(2025, 2, 20));
}

TEST_F(PickerTest, AccountListFiltersByRole)
{
    picker->setExtraData("P");
    picker->setAction(2);
    aAccountList* accounts = picker->listAccounts();
    // ExtraData becomes the account list's filter code.
    EXPECT_EQ(accounts->AccountFilterCode(), "P");
    EXPECT_EQ(picker->size(), QSize(px(4125), px(2475, false)));

    // Only accounts of role P can be chosen; an income account is not offered.
    const QString payment = Db::scalar(db(), "SELECT Account FROM BAccounts WHERE DataEntryRole = 'P' AND Visible <> 0 "
                                             "ORDER BY Account LIMIT 1").toString();
    // A visible receipt account without children, so it could be chosen if the filter allowed it.
    const QString receipt = Db::scalar(db(), "SELECT Account FROM BAccounts WHERE DataEntryRole = 'R' AND Visible <> 0 "
                                             "AND HasChildren = 0 LIMIT 1").toString();
    ASSERT_FALSE(payment.isEmpty());
    picker->setValue(payment);
    EXPECT_EQ(accounts->SelectedAccount(), payment);
    EXPECT_EQ(picker->Value().toString(), payment);
    picker->setValue(receipt);
    // An account outside the filter selects nothing.
    EXPECT_EQ(accounts->SelectedAccount(), "");

    picker->setExtraData("");
    picker->setAction(2);
    EXPECT_EQ(accounts->AccountFilterList(), "");
    picker->setValue(receipt);
    EXPECT_EQ(accounts->SelectedAccount(), receipt);

    // Hidden accounts are never listed.
    Db::exec(db(), "UPDATE BAccounts SET Visible = 0 WHERE Account = ?", {receipt});
    // Reload is needed for the list to see the account just hidden.
    accounts->Reload();
    picker->setValue(receipt);
    EXPECT_EQ(accounts->SelectedAccount(), "");

    // Choosing in the list reports the account.
    QSignalSpy change(picker, &frmPicker::Change);
    accounts->setSelectedAccount(payment);
    QTreeWidgetItem* item = accounts->currentItem();
    ASSERT_NE(item, nullptr);
    // Clearing first makes setSelected a real change, so the list's selection signal reaches the
    // picker.
    accounts->clearSelection();
    item->setSelected(true);
    EXPECT_GE(change.count(), 1);
    EXPECT_EQ(picker->Value().toString(), payment);
}

TEST_F(PickerTest, IdleActionsShrinkTheWindow)
{
    // Actions 0 and 12 both shrink the window and hide the list shown by action 3.
    for (int action : {0, 12}) {
        picker->setAction(3);
        picker->setAction(action);
        EXPECT_EQ(picker->size(), QSize(px(1), px(1, false))) << action;
        EXPECT_FALSE(picker->listOptions()->isVisibleTo(picker));
    }
}

TEST_F(PickerTest, Screenshots)
{
    picker->setAction(1);
    picker->setValue(QDate(2025, 3, 14));
    showPicker();
    EXPECT_TRUE(picker->grab().save(testOutputDir() + "/picker-date.png"));
    picker->Dismiss();

    picker->setExtraData("PA");
    picker->setAction(2);
    picker->setValue(Db::scalar(db(), "SELECT Account FROM BAccounts WHERE DataEntryRole = 'P' LIMIT 1"));
    showPicker();
    EXPECT_EQ(picker->Action(), 2);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_GT(picker->width(), 100);
    EXPECT_TRUE(picker->grab().save(testOutputDir() + "/picker-accounts.png"));
    picker->Dismiss();

    picker->setAction(7);
    picker->setValue("GST");
    showPicker();
    EXPECT_TRUE(picker->grab().save(testOutputDir() + "/picker-taxcodes.png"));
    picker->Dismiss();

    picker->setExtraData("Monthly;Quarterly;;Yearly");
    picker->setAction(10);
    picker->setValue("Quarterly");
    showPicker();
    EXPECT_TRUE(picker->grab().save(testOutputDir() + "/picker-custom.png"));
    picker->Dismiss();
}

// Opening a list on an empty field chooses nothing: the list taking the focus (which makes its
// first entry current) raises no Change, and closing it without a choice leaves the value unset.
// The first key that moves the selection chooses the first entry; Return then closes the list on it.
TEST_F(PickerTest, OpeningAndClosingAListChoosesNothing)
{
    // One client and one price, so the Clients and Prices lists have an entry for Down to choose.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name]) VALUES ('C1', 'Ann Lee')");
    Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee) VALUES ('023', 'Consultation', 40)");
    const struct {
        int action;
        const char* extra;
    } cases[] = {
        {PickerValue::PaymentTypes, ""}, {PickerValue::DataEntryRoles, ""}, {PickerValue::ReportRoles, ""},
        {PickerValue::TaxCodes, ""},     {PickerValue::Clients, ""},        {PickerValue::Prices, ""},
        {PickerValue::CustomList, "Cash;Cheque"},
        {PickerValue::CustomQuery, "SELECT [Name] FROM BClients"},
        {PickerValue::Accounts, ""},     {PickerValue::Date, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        for (const char* close : {"Esc", "click elsewhere", "Down then Return"}) {
            SCOPED_TRACE(close);
            // A fresh picker makes each list its first use, the case in which taking the focus
            // makes the first entry current.
            DropPicker(); // each list as the first use of the picker shows it
            picker = GetPicker();
            picker->setExtraData(QString::fromLatin1(c.extra));
            picker->setAction(c.action);
            picker->setValue(QString());
            QSignalSpy change(picker, &frmPicker::Change);
            QStringList values;
            const QMetaObject::Connection seen =
                QObject::connect(picker, &frmPicker::Change, picker, [&] { values << picker->Value().toString(); });
            showPicker();
            ASSERT_TRUE(keysGoInto(picker)) << "the list takes the keys";
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(change.count(), 0) << "chosen on opening: " << values.join('|').toStdString();
            // Accounts and Date show no QListWidget, so the third close path just dismisses them.
            const bool list = c.action != PickerValue::Accounts && c.action != PickerValue::Date;
            if (QLatin1String(close) == "Esc") {
                QTest::keyClick(focus, Qt::Key_Escape);
            } else if (QLatin1String(close) == "click elsewhere") {
                // A click at negative coordinates lands outside the picker.
                QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(-20, -20));
            } else if (list) {
                QTest::keyClick(focus, Qt::Key_Down);
                QListWidget* shown = picker->listOptions()->isVisibleTo(picker) ? picker->listOptions() : picker->listCustom();
                ASSERT_GT(shown->count(), 0);
                // values.value gives an empty string if no Change came, so the comparison fails
                // rather than reading out of range.
                EXPECT_EQ(values.value(change.count() - 1), PickerValue::Reduce(c.action, shown->item(0)->text()).toString())
                    << "Down on a list with nothing chosen chooses its first entry";
                QTest::keyClick(focus, Qt::Key_Return);
                EXPECT_EQ(change.count(), 1);
            } else {
                picker->Dismiss();
            }
            EXPECT_FALSE(picker->isVisible());
            // Esc, a click elsewhere, and the dismissed non-list cases must raise no Change at
            // all.
            if (QLatin1String(close) != "Down then Return" || !list) {
                EXPECT_EQ(change.count(), 0) << values.join('|').toStdString();
            }
            // The lambda captures this iteration's values list, so it is disconnected before the
            // list goes out of scope.
            QObject::disconnect(seen);
        }
    }
}
