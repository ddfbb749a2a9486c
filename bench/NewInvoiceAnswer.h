#pragma once

#include "invoices/screens/frmSelectClient.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

// Answers the New Invoice dialog as a user does, for as long as it lives: the client chosen by its
// name, then OK.
class NewInvoiceAnswer {
public:
    explicit NewInvoiceAnswer(const QString& clientName)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [clientName] {
            auto* select = qobject_cast<frmSelectClient*>(QApplication::activeModalWidget());
            if (!select || !select->isVisible()) return;
            select->cboClient->setEditText(clientName);
            select->cmdOk->click();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
