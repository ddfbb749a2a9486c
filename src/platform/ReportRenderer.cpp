/*
 * Turns a ReportModel into a finished HTML page. Render loads the report's template, or builds a
 * plain page when there is none. It then replaces header tokens, fills single fields and the tax
 * forms' date placeholders, and marks where each section's rows go. All rows are written in one
 * pass over those marks. A streamed section, or the largest one over options.longSection, is left
 * at RowsMark for wholeHtml or the painter to expand row by row. Page attaches the colour or
 * black-and-white style sheets and the images the page names.
 */
#include "platform/ReportRenderer.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Vb.h"

#include "ResourceUtil.h"
#include "TemplateFiller.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString DisplayDate = QStringLiteral("dd/MM/yyyy");
// The section's index goes into the comment, so each section's place can be found again after
// every field has been filled.
const QString SectionMark = QStringLiteral("<!--qv-section-%1-->");

bool figure(Report::Kind kind) { return kind == Report::Kind::Money || kind == Report::Kind::Number || kind == Report::Kind::Percent; }

QString rowClass(const Report::Row& row)
{
    switch (row.style) {
    case Report::Style::Detail:
        // Levels above 3 share Detail_3, and negative levels share Detail_0.
        return QStringLiteral("Detail_") + QString::number(qBound(0, row.level, 3));
    case Report::Style::Caption:
        return QStringLiteral("SubHeading");
    case Report::Style::Subtotal:
        return QStringLiteral("Subtotal");
    case Report::Style::Total:
        return QStringLiteral("Total");
    case Report::Style::GrandTotal:
        return QStringLiteral("GrandTotal");
    }
    return QString();
}

// The rule drawn on a figure cell of a summing row.
QString ruleStyle(Report::Style style)
{
    switch (style) {
    case Report::Style::Subtotal:
    case Report::Style::Total:
        return QStringLiteral("border-top: 1px solid #000000; ");
    case Report::Style::GrandTotal:
        return QStringLiteral("border-top: 1px solid #000000; border-bottom: 3px double #000000; ");
    default:
        return QString();
    }
}

// Where a section's rows go inside its target element: the content of a tbody, the first tbody
// inside any other element, or a table of the section's own when the element has none.
bool placeSection(QString& html, const Report::Section& section, int index)
{
    // Returns false when the template has no element with the section's id, and Render then writes
    // none of that section's rows.
    const QString mark = SectionMark.arg(index);
    const QStringList ids = TemplateFiller::ElementIds(html);
    if (!ids.contains(section.target))
        return false;
    QString inner = TemplateFiller::InnerHtml(html, section.target);
    static const QRegularExpression tbodyOpen(QStringLiteral("<tbody\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tbodyId(QStringLiteral("^<tbody\\b"), QRegularExpression::CaseInsensitiveOption);
    // Is the target itself a tbody? Its opening tag is the tag before its content.
    const QString openTag = [&] {
        QString h = html;
        TemplateFiller::FillById(h, section.target, QStringLiteral("\x01"));
        const qsizetype at = h.indexOf(QChar(1));
        const qsizetype lt = h.lastIndexOf(QLatin1Char('<'), at);
        return h.mid(lt, at - lt);
    }();
    // A tbody target has its whole content replaced by the mark.
    if (tbodyId.match(openTag).hasMatch()) {
        TemplateFiller::FillById(html, section.target, mark);
        return true;
    }
    const auto m = tbodyOpen.match(inner);
    if (m.hasMatch()) {
        const qsizetype close = inner.indexOf(QStringLiteral("</tbody>"), m.capturedEnd(), Qt::CaseInsensitive);
        // Inside another element, the content of the first tbody becomes the mark. With no closing
        // tag, the mark is inserted right after the opening tag and nothing is removed.
        inner.replace(m.capturedEnd(), close < 0 ? 0 : close - m.capturedEnd(), mark);
    } else {
        // With no tbody, the element's content becomes a new table whose head row holds the column
        // captions, figure columns right-aligned. A section with no columns gets no head.
        QString head;
        for (const Report::Column& c : section.columns)
            head += (figure(c.kind) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                    + c.caption.toHtmlEscaped() + QStringLiteral("</td>");
        inner = QStringLiteral("<table class=\"Detail\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">")
                + (head.isEmpty() ? QString()
                                  : QStringLiteral("<thead class=\"Detail\"><tr class=\"SubHeading\">") + head
                                        + QStringLiteral("</tr></thead>"))
                + QStringLiteral("<tbody class=\"Detail\">") + mark + QStringLiteral("</tbody></table>");
    }
    TemplateFiller::FillById(html, section.target, inner);
    return true;
}

// A single field: the element's content, or the last cell's content where the element is a
// table row holding its label ("Total Income" ... "$0.00").
void fillField(QString& html, const Report::Field& field)
{
    const QString value = ReportRenderer::CellHtml(field.value, field.kind);
    QString inner = TemplateFiller::InnerHtml(html, field.id);
    static const QRegularExpression lastCell(QStringLiteral("(<td\\b[^>]*>)(?!.*<td\\b)(.*?)(</td>)"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    QString probe = html;
    TemplateFiller::FillById(probe, field.id, QStringLiteral("\x01"));
    const qsizetype at = probe.indexOf(QChar(1));
    // Uses the same sentinel trick: if the three characters at the tag before the field's content
    // read "<tr", the element is a table row.
    const bool isRow = at >= 0 && QStringView(probe).mid(probe.lastIndexOf(QLatin1Char('<'), at), 3).compare(u"<tr", Qt::CaseInsensitive) == 0;
    // A list value keeps only the row's first cell, the label, and adds one right-aligned cell per
    // item. String items are shown as text and the rest with the field's kind: under Money, [1200,
    // "n/a"] gives "$1,200.00" and "n/a".
    if (isRow && field.value.typeId() == QMetaType::QVariantList) {
        // Several figures (an amount, the year to date, a share): the label's cell, then one cell each.
        static const QRegularExpression firstCell(QStringLiteral("^\\s*<td\\b[^>]*>.*?</td>"),
                                                  QRegularExpression::CaseInsensitiveOption
                                                      | QRegularExpression::DotMatchesEverythingOption);
        const auto m = firstCell.match(inner);
        // A row whose content does not start with a td loses its label here.
        QString row = m.hasMatch() ? m.captured(0) : QString();
        for (const QVariant& v : field.value.toList())
            row += QStringLiteral("<td align=\"right\" style=\"white-space: nowrap\">")
                   + ReportRenderer::CellHtml(v, v.typeId() == QMetaType::QString ? Report::Kind::Text : field.kind)
                   + QStringLiteral("</td>");
        TemplateFiller::FillById(html, field.id, row);
        return;
    }
    if (isRow) {
        // The pattern finds the last td, because its lookahead forbids any later "<td"; only that
        // cell's content, group 2, is replaced.
        const auto m = lastCell.match(inner);
        if (m.hasMatch()) {
            inner.replace(m.capturedStart(2), m.capturedLength(2), value);
            TemplateFiller::FillById(html, field.id, inner);
            return;
        }
    }
    // An element that is not a row, or a row with no td, takes the value as its whole content.
    TemplateFiller::FillById(html, field.id, value);
}

QString pageTitle(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

QString RenderedReport::wholeHtml() const
{
    // Nothing is kept apart, so the page is already complete.
    if (apart.rows.isEmpty() && !apart.stream)
        return html;
    QString rows;
    const Report::RowReader read = apart.read();
    // Reads the kept section to its end and puts every row where RowsMark stands, so the whole
    // list is built in memory at once.
    for (Report::Row row; read(row);)
        rows += ReportRenderer::RowHtml(apart, row);
    QString page = html;
    page.replace(RowsMark, rows);
    return page;
}

QString ReportRenderer::CellHtml(const QVariant& value, Report::Kind kind)
{
    // Markup skips both escaping and the negative highlight.
    if (kind == Report::Kind::Markup)
        return Report::formatValue(value, kind);
    const QString text = Report::formatValue(value, kind).toHtmlEscaped();
    if (Report::isNegative(value, kind))
        return QStringLiteral("<span class=\"NegativeHighlight\">") + text + QStringLiteral("</span>");
    return text;
}

QString ReportRenderer::RowHtml(const Report::Section& section, const Report::Row& row)
{
    QString out;
    out.reserve(64 + 48 * section.columns.size());
    out += QStringLiteral("<tr class=\"") + rowClass(row) + QStringLiteral("\">");
    const QString rule = ruleStyle(row.style);
    // Cells missing at the end of a row read as null and come out empty.
    const auto valueAt = [&row](int c) { return c < row.cells.size() ? row.cells[c] : QVariant(); };
    for (int c = 0; c < section.columns.size(); ++c) {
        const Report::Kind kind = section.columns[c].kind;
        const QVariant value = valueAt(c);
        const QString content = CellHtml(value, kind);
        // The label of a caption or a summing row runs on over the empty text and date cells after it.
        if (row.style != Report::Style::Detail && !figure(kind) && !content.isEmpty()) {
            int span = 1;
            while (c + span < section.columns.size() && !figure(section.columns[c + span].kind)
                   && Report::formatValue(valueAt(c + span), section.columns[c + span].kind).isEmpty())
                ++span;
            if (span > 1) {
                out += QStringLiteral("<td colspan=\"%1\">").arg(span) + content + QStringLiteral("</td>");
                // Skips the cells the span covers.
                c += span - 1;
                continue;
            }
        }
        if (figure(kind) || kind == Report::Kind::Date) {
            out += QStringLiteral("<td");
            if (figure(kind))
                out += QStringLiteral(" align=\"right\"");
            out += QStringLiteral(" style=\"white-space: nowrap; ");
            // Room before a total's figure, in its larger type, so that it never touches the one
            // beside it.
            if (figure(kind) && row.style == Report::Style::Total)
                out += QStringLiteral("padding-left: 6px; ");
            // The summing rule is drawn only over figure cells that have content, so empty figure
            // cells on a total carry no line.
            if (figure(kind) && !content.isEmpty())
                out += rule;
            out += QStringLiteral("\">");
        } else {
            out += QStringLiteral("<td>");
        }
        out += content;
        out += QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr>");
    return out;
}

ReportRenderer::Options ReportRenderer::OptionsFor(QSqlDatabase db, const ReportParameters& parameters, const QDate& today)
{
    Options o;
    auto setting = [&db](const char* name) { return AppEnvironment::GetSetting(db, QString::fromLatin1(name)); };
    auto dateParameter = [&parameters](const char* name) {
        const QVariant v = parameters.value(QString::fromLatin1(name));
        return Report::formatValue(v, Report::Kind::Date);
    };
    o.tokens.insert(QStringLiteral("BusinessName"), setting("BusinessName"));
    const QString abn = setting("ABN");
    o.tokens.insert(QStringLiteral("BusinessInfo"), abn.isEmpty() ? QString() : QStringLiteral("ABN ") + abn);
    // An address stored with <br> breaks becomes one line with commas for the header.
    o.tokens.insert(QStringLiteral("BusinessAddress"), setting("BusinessAddress").replace(QStringLiteral("<br>"), QStringLiteral(", ")));
    o.tokens.insert(QStringLiteral("StartDate"), dateParameter("StartDate"));
    o.tokens.insert(QStringLiteral("EndDate"), dateParameter("EndDate"));
    // Today's date serves all three date tokens.
    const QString day = today.toString(DisplayDate);
    o.tokens.insert(QStringLiteral("ReportDate"), day);
    o.tokens.insert(QStringLiteral("CreateDate"), day);
    o.tokens.insert(QStringLiteral("PrintDate"), day);
    o.tokens.insert(QStringLiteral("ClientName"), parameters.text(QStringLiteral("ClientName")));
    // An absent setting reads as 0, black and white, as on the application settings screen.
    o.colour = int(vb::Val(env().GetLocalSetting(QStringLiteral("PrintColour"), true))) == 1;
    o.logoPath = setting("LogoImage");
    return o;
}

QString ReportRenderer::LoadTemplate(const QString& reportName, bool* found)
{
    bool ok = false;
    // Templates are found by the upper-cased report name. An empty resource still returns its
    // empty text, but found is false, so Render replaces it with the plain page.
    const QByteArray bytes = ResourceUtil::LoadByName(reportName.toUpper(), &ok);
    if (found)
        *found = ok && !bytes.isEmpty();
    return ok ? QString::fromUtf8(bytes) : QString();
}

RenderedReport ReportRenderer::Render(const QString& reportName, const ReportModel& model, const Options& options)
{
    bool found = false;
    QString page = LoadTemplate(reportName, &found);
    if (!found) {
        // A report without a template of its own (the BAS back page): a plain page with the
        // common header and a table for each section.
        const QString t = (model.title.isEmpty() ? reportName : model.title).toHtmlEscaped();
        page = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"Reports.css\"><title>") + t
               + QStringLiteral("</title></head><body><div id=\"MessageBody\"></div><div id=\"ReportBody\">"
                                "<span id=\"Heading\" class=\"ReportHeading\">") + t
               + QStringLiteral("</span><br><span class=\"BusinessInfo\">{BusinessName}</span><hr>");
        // One div per section, with the section's target as its id, so placeSection gives each
        // section a table of its own.
        for (const Report::Section& s : model.sections)
            page += QStringLiteral("<div id=\"") + s.target.toHtmlEscaped() + QStringLiteral("\"></div>");
        page += QStringLiteral("</div></body></html>");
    }
    return Render(model, page, options);
}

RenderedReport ReportRenderer::Page(const QString& html, bool colour)
{
    RenderedReport out;
    out.colour = colour;
    const auto sheet = [colour](const char* inColour, const char* inBlack) {
        return ResourceUtil::LoadByName(QString::fromLatin1(colour ? inColour : inBlack));
    };
    out.styleSheets.insert(QStringLiteral("Reports.css"), sheet("_COMMON-C.CSS", "_COMMON-BW.CSS"));
    out.styleSheets.insert(QStringLiteral("Tax.css"), sheet("_TAX-C.CSS", "_TAX-BW.CSS"));
    if (html.contains(QLatin1String("_INFORMATION.GIF")))
        out.images.insert(QStringLiteral("_INFORMATION.GIF"), ResourceUtil::LoadByName(QStringLiteral("_INFORMATION.GIF")));
    out.landscape = html.contains(QLatin1String("<meta name=\"orientation\" content=\"landscape\">"), Qt::CaseInsensitive);
    out.title = pageTitle(html);
    out.html = html;
    return out;
}

RenderedReport ReportRenderer::Render(const ReportModel& model, const QString& templateHtml, const Options& options)
{
    if (model.isEmpty()) {
        QString page = QString::fromUtf8(ResourceUtil::LoadByName(QStringLiteral("_NODATA")));
        // Fills the empty src of the image whose id is information. The page then names
        // _INFORMATION.GIF, which is what makes Page attach that image.
        static const QRegularExpression source(QStringLiteral("(<img\\b[^>]*\\bid=\"information\"[^>]*\\bsrc=\")(\")"));
        page.replace(source, QStringLiteral("\\1_INFORMATION.GIF\\2"));
        RenderedReport out = Page(page, options.colour);
        out.noData = true;
        // The window and the footer keep the report's own title.
        const QString title = model.title.isEmpty() ? pageTitle(templateHtml) : model.title;
        if (!title.isEmpty())
            out.title = title;
        return out;
    }

    // The model's tokens take the place of the options' own ("CreateDate" of a batch).
    QHash<QString, QString> tokens = options.tokens;
    for (auto it = model.tokens.cbegin(); it != model.tokens.cend(); ++it)
        tokens.insert(it.key(), it.value());
    QString html = TemplateFiller::ReplaceTokens(templateHtml, tokens);
    RenderedReport out = Page(html, options.colour);
    if (!model.title.isEmpty())
        out.title = model.title;
    // Page has already read the title, the orientation and the images from the earlier text. This
    // pass writes model tokens, escaped, into any {key} still in the page, and out.html is
    // replaced at the end.
    for (auto it = model.tokens.cbegin(); it != model.tokens.cend(); ++it)
        html.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value().toHtmlEscaped());

    // The tax forms hold their dates as placeholders rather than tokens.
    for (const char* id : {"HeaderStartDate", "HeaderEndDate"}) {
        // mid(6) drops "Header", so HeaderStartDate takes the StartDate token of the options only,
        // never the model's.
        const QString value = options.tokens.value(QString::fromLatin1(id).mid(6));
        if (!value.isEmpty())
            TemplateFiller::FillById(html, QString::fromLatin1(id), value.toHtmlEscaped());
    }
    // The logo is placed only when the template has a Logo element and the file opens; its bytes
    // are attached under the name "logo" that the img refers to.
    if (!options.logoPath.isEmpty() && TemplateFiller::ElementIds(html).contains(QStringLiteral("Logo"))) {
        QFile logo(options.logoPath);
        if (logo.open(QIODevice::ReadOnly)) {
            out.images.insert(QStringLiteral("logo"), logo.readAll());
            TemplateFiller::FillById(html, QStringLiteral("Logo"), QStringLiteral("<img src=\"logo\" height=\"60\">"));
        }
    }

    // Elements are removed and shown before fields and sections are placed, so those steps work on
    // the template as this report shapes it.
    for (const QString& id : model.removed)
        TemplateFiller::RemoveById(html, id);
    for (const QString& id : model.shown)
        TemplateFiller::ShowById(html, id);

    // Fixed fields first, then a mark where each section's rows go, then the rows in one pass.
    for (const Report::Field& f : model.fields)
        fillField(html, f);
    QList<int> placed;
    for (int i = 0; i < model.sections.size(); ++i)
        if (placeSection(html, model.sections[i], i))
            placed << i;

    // The longest section of many rows stays apart, row by row: one kept on the data file, else
    // the one holding the most rows.
    int apart = -1;
    // A streamed section is taken as soon as it is met. Otherwise the section with the most rows
    // above options.longSection is kept, and on a tie the earlier one wins.
    for (int i : placed)
        if (model.sections[i].stream) {
            apart = i;
            break;
        } else if (model.sections[i].rows.size() > options.longSection
                   && (apart < 0 || model.sections[i].rows.size() > model.sections[apart].rows.size()))
            apart = i;
    if (apart >= 0) {
        out.apart = model.sections[apart];
        // Its mark becomes RowsMark and it leaves placed, so the pass below writes none of its
        // rows.
        html.replace(SectionMark.arg(apart), RenderedReport::RowsMark);
        placed.removeOne(apart);
    }

    QList<QPair<qsizetype, int>> marks; // position in the page, section
    qsizetype size = html.size();
    for (int i : placed) {
        marks.append({html.indexOf(SectionMark.arg(i)), i});
        // Reserves the page plus an estimate of 80 characters a row and 60 a cell: 100 rows of 4
        // columns add 32,000.
        size += model.sections[i].rows.size() * (80 + 60 * model.sections[i].columns.size());
    }
    // Sorting by position lets one forward pass copy the page between the marks.
    std::sort(marks.begin(), marks.end());
    QString result;
    result.reserve(size);
    qsizetype from = 0;
    for (const auto& [at, i] : marks) {
        // A mark that was not found (position -1) or lies before the copy point is skipped, and
        // its section writes no rows.
        if (at < from)
            continue;
        result += QStringView(html).mid(from, at - from);
        const Report::Section& s = model.sections[i];
        // A section with heading set gets a caption row before its rows, with figure columns
        // right-aligned.
        if (s.heading) {
            result += QStringLiteral("<tr class=\"SubHeading\">");
            for (const Report::Column& c : s.columns)
                result += (figure(c.kind) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                          + c.caption.toHtmlEscaped() + QStringLiteral("</td>");
            result += QStringLiteral("</tr>");
        }
        for (const Report::Row& row : s.rows)
            result += RowHtml(s, row);
        // Copying resumes after the mark, so the mark itself never reaches the output.
        from = at + SectionMark.arg(i).size();
    }
    result += QStringView(html).mid(from);
    out.html = std::move(result);
    return out;
}
