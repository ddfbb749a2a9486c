/*
 * Tests the cashbook's two depreciation popups, frmDepreciate and frmDepreciateSell, each created
 * once per test through the window registry and reused after it is hidden. Each open sets the
 * "Number" property before showing, so the popup loads what is stored for that number; 0 gives the
 * defaults of Prime cost at rate 10. The tests drive controls with clicks and property writes and
 * listen to Confirmed, whose bool& argument lets a handler keep the popup open. Confirm, Cancel
 * and the activation moving to another window each hide the popup and reset its entries, and only
 * confirm emits Confirmed.
 */
#include "core/LedgerFixture.h"
#include "TestPaths.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "ledger/screens/RegisterLedger.h"
#include "ledger/screens/frmDepreciate.h"
#include "ledger/screens/frmDepreciateSell.h"
#include "platform/widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The cashbook's two depreciation popups, made by name as the cashbook makes them, driven as a
// user and a caller would.
class DepreciationDialogsTest : public LedgerFixture {
public:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        RegisterLedger();
        // Two asset accounts, so asset rows in the sell tests have accounts to name; the sell list
        // shows them as "(5501) Account 5501".
        account("5501", "0", 0, "A", "NT");
        account("5502", "0", 0, "A", "NT");
    }
    void TearDown() override
    {
        // The fixture owns the popups, so each test frees them here; deleting a null pointer does
        // nothing, so a popup a test never opened is fine.
        delete dep;
        delete sell;
        delete other;
        LedgerFixture::TearDown();
    }
    frmDepreciate* openDepreciate(qint64 number)
    {
        // Created only on the first open; later opens reuse the same hidden instance, which lets
        // the tests see that a reset carries over to the next showing. If the registry makes
        // another type, qobject_cast yields null and EXPECT_NE reports it.
        if (!dep) dep = qobject_cast<frmDepreciate*>(WindowRegistry::instance().create("frmDepreciate"));
        EXPECT_NE(dep, nullptr);
        dep->setProperty("Number", number);
        show(dep);
        return dep;
    }
    frmDepreciateSell* openSell(qint64 number)
    {
        if (!sell) sell = qobject_cast<frmDepreciateSell*>(WindowRegistry::instance().create("frmDepreciateSell"));
        EXPECT_NE(sell, nullptr);
        sell->setProperty("Number", number);
        // The sell date is preset on each open; the popup keeps the box disabled until Sell is
        // checked and clears it after a confirm.
        sell->SellDate->setText("01/03/2025");
        show(sell);
        return sell;
    }
    void show(QWidget* w) { showActive(w); }
    void clickElsewhere() { activateOther(other); } // another window of the program takes the activation
    // Item texts in combo order, so a whole list can be compared at once.
    QStringList entries(QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
        return list;
    }

    frmDepreciate* dep = nullptr;
    frmDepreciateSell* sell = nullptr;
    QWidget* other = nullptr;
};

TEST_F(DepreciationDialogsTest, DepreciateShowsTheStoredMethodAndRate)
{
    openDepreciate(0);
    EXPECT_EQ(dep->Method->currentText(), "Prime cost");
    // The method's item data is its stored code: 1 for Prime cost and, as checked below, 2 for
    // Diminishing value.
    EXPECT_EQ(dep->Method->currentData().toInt(), 1);
    EXPECT_EQ(dep->Rate->currentText(), "10");
    EXPECT_EQ(entries(dep->Rate), QStringList({"10", "12.5", "15", "17.5", "20"}));
    EXPECT_EQ(entries(dep->Method), QStringList({"Prime cost", "Diminishing value"}));
    // Hidden, not deleted, so the next open reloads the same instance for number 5.
    dep->hide();

    // Rate 25 is not one of the five preset rates, yet it still comes back as the current text.
    Db::exec(db(),
        "INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount) VALUES (5, '2025-01-01', 2, 25, "
        "100)");
    openDepreciate(5);
    EXPECT_EQ(dep->Method->currentText(), "Diminishing value");
    EXPECT_EQ(dep->Method->currentData().toInt(), 2);
    EXPECT_EQ(dep->Rate->currentText(), "25");
}

TEST_F(DepreciationDialogsTest, DepreciateConfirmsResetsAndHides)
{
    openDepreciate(0);
    const QList<QWidget*> controls = {dep->lblDepreciate, dep->optionDep[0], dep->optionDep[1], dep->StartDate,
        dep->lblMethod, dep->lblRate, dep->lblAmount, dep->cmdConfirm, dep->cmdCancel};
    for (QWidget* w : controls) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // optionDep_1 is the object name of optionDep[1]; its text is compared as shownText returns
    // it.
    EXPECT_EQ(UserInput::shownText(dep->findChild<QRadioButton*>("optionDep_1")->text()), "... starting from");
    EXPECT_FALSE(dep->property("Depreciate").toBool());
    EXPECT_FALSE(dep->StartDate->isEnabled());

    // Setting the property checks the second option and enables the start date, so the Depreciate
    // flag and the radio buttons stay in step.
    dep->setProperty("Depreciate", true);
    EXPECT_TRUE(dep->optionDep[1]->isChecked());
    EXPECT_TRUE(dep->StartDate->isEnabled());
    dep->StartDate->setText("15/03/2025");
    dep->Amount->setText("1200");
    dep->Method->setCurrentIndex(1);

    // A handler that cancels keeps the popup open with the user's entries.
    QStringList seen;
    bool cancel = true;
    // The handler formats the state at signal time; with Depreciate true (1), the method at index
    // 1 (data 2) and the untouched rate 10, the click gives "1 15/03/2025 2 10 1200".
    QObject::connect(dep, &frmDepreciate::Confirmed, dep, [&](bool& Cancel) {
        seen << QString("%1 %2 %3 %4 %5")
                    .arg(dep->Depreciate())
                    .arg(dep->StartDate->text(), dep->Method->currentData().toString(), dep->Rate->currentText(),
                        dep->Amount->text());
        // With Cancel true the popup stays open and keeps the user's entries.
        Cancel = cancel;
    });
    QTest::mouseClick(dep->cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(seen, QStringList({"1 15/03/2025 2 10 1200"}));
    EXPECT_TRUE(dep->isVisible());
    EXPECT_EQ(dep->Amount->text(), "1200");

    QPixmap shot = dep->grab();
    EXPECT_TRUE(shot.save(QDir(testOutputDir()).filePath("frmDepreciate.png")));

    // Now the handler lets the confirm through: it is called a second time, and the popup hides
    // and resets to the first option, amount "0" and an empty start date.
    cancel = false;
    QTest::mouseClick(dep->cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_FALSE(dep->isVisible());
    EXPECT_TRUE(dep->optionDep[0]->isChecked());
    EXPECT_FALSE(dep->Depreciate());
    EXPECT_EQ(dep->Amount->text(), "0");
    EXPECT_EQ(dep->StartDate->text(), "");
}

TEST_F(DepreciationDialogsTest, ClickingElsewhereResetsAndHidesWithoutConfirming)
{
    openDepreciate(0);
    dep->setDepreciate(true);
    dep->Amount->setText("50");
    int confirmed = 0;
    QObject::connect(dep, &frmDepreciate::Confirmed, dep, [&](bool&) { ++confirmed; });
    // Activation moving to another window hides the popup without emitting Confirmed and resets
    // its entries.
    clickElsewhere();
    EXPECT_TRUE(closes(dep));
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(dep->Amount->text(), "0");
    EXPECT_FALSE(dep->Depreciate());

    // The reused instance; its Cancel button also hides it without Confirmed.
    openDepreciate(0);
    QTest::mouseClick(dep->cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dep->isVisible());
    EXPECT_EQ(confirmed, 0);
}

TEST_F(DepreciationDialogsTest, SellListsTheAssetsStillHeld)
{
    asset(1, "5501", "2024-07-01", 1000, 1, 10);
    // Asset 2 carries a sale date and amount, so it is sold, and only asset 1 appears in the list.
    asset(2, "5502", "2024-08-01", 2000, 2, 25, "2025-01-01", 1500);
    openSell(0);
    EXPECT_EQ(sell->lblSelect->text(), "Select an asset under depreciation which you wish to sell:");
    EXPECT_EQ(UserInput::shownText(sell->Sell->text()), "Sell this asset ?..");
    EXPECT_EQ(entries(sell->cboAsset), QStringList({"(5501) Account 5501"}));
    // Nothing is chosen at first, so Confirm stays disabled until an asset is picked.
    EXPECT_EQ(sell->cboAsset->currentIndex(), -1);
    EXPECT_FALSE(sell->cmdConfirm->isEnabled());
    EXPECT_FALSE(sell->DepreciateSell());
    EXPECT_FALSE(sell->SellDate->isEnabled());

    // Picking an entry sets Number to that asset's number and fills the start date from the
    // asset's 2024-07-01 as "01/07/2024".
    sell->cboAsset->setCurrentIndex(0);
    EXPECT_EQ(sell->property("Number").toLongLong(), 1);
    EXPECT_TRUE(sell->cmdConfirm->isEnabled());
    EXPECT_EQ(sell->StartDate->text(), "01/07/2024");
    QTest::mouseClick(sell->Sell, Qt::LeftButton);
    EXPECT_TRUE(sell->DepreciateSell());
    EXPECT_TRUE(sell->SellDate->isEnabled());

    QPixmap shot = sell->grab();
    EXPECT_TRUE(shot.save(QDir(testOutputDir()).filePath("frmDepreciateSell.png")));

    qint64 number = 0;
    // The handler reads the public Number member while the signal is being handled, before the
    // reset clears the popup.
    QObject::connect(sell, &frmDepreciateSell::Confirmed, sell, [&](bool&) { number = sell->Number; });
    QTest::mouseClick(sell->cmdConfirm, Qt::LeftButton);
    EXPECT_EQ(number, 1);
    // After the confirm the popup is hidden and reset: Confirm disabled, Sell unchecked, both
    // dates empty and the amount "0".
    EXPECT_FALSE(sell->isVisible());
    EXPECT_FALSE(sell->cmdConfirm->isEnabled());
    EXPECT_FALSE(sell->DepreciateSell());
    EXPECT_EQ(sell->SellDate->text(), "");
    EXPECT_EQ(sell->StartDate->text(), "");
    EXPECT_EQ(sell->Amount->text(), "0");
}

TEST_F(DepreciationDialogsTest, SellOffersTheLinkedAssetLockedAndChosen)
{
    asset(1, "5501", "2024-07-01", 1000, 1, 10);
    asset(2, "5502", "2024-08-01", 2000, 2, 25, "2025-01-01", 1500);
    // Linked to a sold asset: that asset is the only way to confirm.
    openSell(2);
    EXPECT_EQ(entries(sell->cboAsset), QStringList({"(5501) Account 5501", "(5502) Account 5502"}));
    EXPECT_EQ(sell->cboAsset->currentIndex(), 1);
    EXPECT_TRUE(sell->assetLocked());
    EXPECT_TRUE(sell->DepreciateSell());
    EXPECT_TRUE(sell->cmdConfirm->isEnabled());
    EXPECT_EQ(sell->Method->currentText(), "Diminishing value");
    EXPECT_EQ(sell->Rate->currentText(), "25");
    QTest::mouseClick(sell->cmdCancel, Qt::LeftButton);
    // Cancel releases the lock as well as hiding the popup.
    EXPECT_FALSE(sell->assetLocked());
    EXPECT_FALSE(sell->isVisible());

    // Linked to an asset still held: listed twice, the appended entry chosen.
    openSell(1);
    EXPECT_EQ(entries(sell->cboAsset), QStringList({"(5501) Account 5501", "(5501) Account 5501"}));
    EXPECT_EQ(sell->cboAsset->currentIndex(), 1);
    EXPECT_EQ(sell->Number, 1);
}
