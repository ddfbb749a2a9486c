#pragma once

#include "platform/ReportBuilder.h"

// "Quote" (Spec "D", "Number" the quotation, "PreMessage" and "PostMessage" the texts above and
// below the lines, the user's own HTML with "<br>" for line breaks): the quotation page with its
// number, date and client, the top text, the lines grouped by category, the totals before GST,
// the GST and the total, and the bottom text. Lines without a category come first; each category
// follows in the order of its first line, its lines in LineNumber order, under a heading that is
// bold and underlined as the quotation's category row says, with a subtotal when it asks for
// one. A line shows its description, quantity, unit price, its whole GST (quantity x GST of one
// unit) and its total. Costs and margins are never printed.
class QuoteReport : public ReportBuilder {
public:
    ReportModel Build(const ReportParameters& parameters, QSqlDatabase db) const override;
};
