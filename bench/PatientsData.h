#pragma once

#include "platform/AppEnvironment.h"
#include "platform/Db.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The practice's patients for the medical benchmarks: clients coded "000000", "000001", ... named
// "Patient 0", "Patient 1", ..., each with its patient row. In the caller's transaction.
inline void WritePatients(QSqlDatabase db, int count)
{
    QSqlQuery client(db), patient(db);
    client.prepare("INSERT INTO BClients ([Number], [Name], Address, Term) VALUES (?, ?, '1 High St', '30-I')");
    patient.prepare("INSERT INTO BClientDetails_Patient (Client) VALUES (?)");
    for (int p = 0; p < count; ++p) {
        const QString code = QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0'));
        client.bindValue(0, code);
        client.bindValue(1, QStringLiteral("Patient %1").arg(p));
        patient.bindValue(0, code);
        if (!client.exec() || !patient.exec()) qFatal("patient failed");
    }
}

// The payers of the day's bulk-bill invoices: the Medicare client "MEDI" and the veterans' client
// "DVA", named in the practice's settings. In the caller's transaction.
inline void WritePayers(QSqlDatabase db)
{
    for (const auto& [code, name] : {std::pair{"MEDI", "Medicare Australia"}, {"DVA", "Veterans' Affairs"}})
        Db::exec(db, "INSERT INTO BClients ([Number], Name) VALUES (?, ?)", {code, name});
    env().SaveSetting("MedicareClient", "MEDI");
    env().SaveSetting("RepatClient", "DVA");
}
