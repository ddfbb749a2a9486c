#pragma once

#include "Patience.h"
#include "DataFileFixture.h"
#include "WindowPolls.h"

#include "cashbook/screens/frmTransactions.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/widgets/HelpWindow.h"
#include "platform/widgets/WindowRegistry.h"

#include <QDateTime>
#include <QSize>
#include <QTest>
#include <memory>

// The cashbook window over a test file: the clock at now, the test's own window registry, a user
// "Tester" who may delete, and transaction numbers from firstNumber. A test registers the dialogs
// it needs in its SetUp, after this one's; the windows it answers are polled by polls, which end
// with the test.
class CashbookScreenFixture : public DataFileFixture {
protected:
    explicit CashbookScreenFixture(const QDateTime& now, qint64 firstNumber = 1000) : m_now(now), m_firstNumber(firstNumber) {}

    void SetUp() override
    {
        DataFileFixture::SetUp();
        services.clock = [now = m_now] { return now; };
        services.windows = &windows;
        Db::exec(db(), "INSERT INTO UUsers (Username, AllowDeletes) VALUES ('Tester', 1)");
        Db::exec(db(), "UPDATE UNumbers SET NextNumber = ? WHERE Counter = 'Transaction'", {m_firstNumber});
    }
    void TearDown() override
    {
        polls.endWithTest();
        form.reset();
        if (HelpWindow* help = HelpWindow::current()) help->close();
        windows.unloadAllExcept({});
        DataFileFixture::TearDown();
    }
    // Opens the cashbook window; with a size, at that size and made the active window as a user's
    // window would be.
    void open(const QSize& size = QSize())
    {
        form = std::make_unique<frmTransactions>();
        if (size.isValid()) form->resize(size);
        form->show();
        if (size.isValid()) form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), kPatienceMs));
    }
    // The grid of the level shown.
    DataFlexGrid* grid() { return form->DeepestGrid(); }

    WindowPolls polls;
    WindowRegistry windows;
    std::unique_ptr<frmTransactions> form;

private:
    QDateTime m_now;
    qint64 m_firstNumber;
};
