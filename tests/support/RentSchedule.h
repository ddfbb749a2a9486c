#pragma once

#include "invoices/ScheduledPayments.h"

// The scheduled payment the tests lay down: three monthly instalments of $100 rent to the supplier
// RENT01 on account 4008, paid by cheque from 15 January 2024.
inline ScheduledPayments::Schedule RentSchedule(bool prepay = false)
{
    ScheduledPayments::Schedule s;
    s.name = "Rent";
    s.supplier = "RENT01";
    s.account = "4008";
    s.paymentType = "Cheque";
    s.startDate = "15/01/2024";
    s.number = "3";
    s.amount = "100";
    s.frequency = "1";
    s.unit = 2;
    s.prepay = prepay;
    return s;
}
