#include "PdfTools.h"
#include "TestPaths.h"

#include "platform/ReportRenderer.h"
#include "platform/widgets/ReportPainter.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using K = Report::Kind;

QString output(const QString& name) { return QDir(reportOutputDir()).filePath(name); }

ReportRenderer::Options options()
{
    ReportRenderer::Options o;
    o.tokens = {{"BusinessName", "Harbour Street Bakery"}, {"BusinessInfo", "ABN 12 345 678 901"},
                {"StartDate", "01/07/2024"}, {"EndDate", "30/09/2024"}, {"ReportDate", "30/09/2024"}};
    return o;
}

// Prints the page to a PDF under test-output/reports and keeps a picture of its first page.
QString print(const QString& name, const RenderedReport& page)
{
    const QString pdf = output(name + ".pdf");
    QFile::remove(pdf);
    EXPECT_GE(ReportPainter(page, QDate(2024, 9, 30)).PrintToPdf(pdf), 1) << name.toStdString();
    PdfTools::firstPagePng(pdf, output(name + "-page1"));
    return pdf;
}

TEST(ReportPainterTest, ChequeBoxesStandAtTheirPlaceOnThePage)
{
    ReportModel m;
    m.setField("Amount", 1234.56, K::Money);
    m.setField("Payee", "Northside Flour Mills");
    m.setField("AmountWords", "One thousand two hundred and thirty-four dollars and fifty-six cents");
    m.setField("Details", "Flour for July");
    const QString pdf = print("cheque", ReportRenderer::Render("Cheque", m, options()));
    const QRectF amount = PdfTools::wordBox(pdf, "$1,234.56");
    ASSERT_FALSE(amount.isNull()) << PdfTools::text(pdf).toStdString();
    EXPECT_NEAR(amount.left(), 434, 3);
    EXPECT_GE(amount.top(), 673 - 1);
    EXPECT_LE(amount.bottom(), 673 + 24 + 1);
    const QRectF payee = PdfTools::wordBox(pdf, "Northside");
    EXPECT_NEAR(payee.left(), 58, 3);
    EXPECT_NEAR(payee.top(), 701, 6);
}

TEST(ReportPainterTest, InvoicePrintsItsFrontPageWithoutTheHiddenSecondPage)
{
    ReportModel m;
    m.setField("InvoiceNumber", "000123");
    m.setField("InvoiceDate", QDate(2024, 8, 1), K::Date);
    m.setField("Total", 220, K::Money);
    m.setField("TotalBeforeTax", 200, K::Money);
    m.setField("TotalTax", 20, K::Money);
    m.addSection("Detail", {{"Date", K::Date}, {"Description"}, {"Qty", K::Number}, {"Price/unit", K::Money},
                            {"GST/unit", K::Money}, {"Subtotal", K::Money}})
        .rows.append({{QDate(2024, 8, 1), "Catering platter", 2, 100, 10, 220}});
    const QString pdf = print("invoice", ReportRenderer::Render("Invoice", m, options()));
    const QString text = PdfTools::text(pdf);
    EXPECT_EQ(PdfTools::pages(pdf), 1);
    EXPECT_TRUE(text.contains("Catering platter"));
    EXPECT_TRUE(text.contains("$220.00"));
    EXPECT_TRUE(text.contains("000123"));
    EXPECT_FALSE(text.contains("page 0")) << text.toStdString();
}

TEST(ReportPainterTest, LandscapeTemplatesPrintOnLandscapePages)
{
    ReportModel m;
    m.addSection("Detail", {{"Number"}, {"Name"}, {"Total owed", K::Money}}).rows.append({{"7", "Cafe Rialto", 1980}});
    const QString wide = print("agedsummary", ReportRenderer::Render("AgedSummary", m, options()));
    const QSizeF size = PdfTools::pageSize(wide);
    EXPECT_GT(size.width(), size.height());
    EXPECT_NEAR(size.width(), 841.89, 1);

    const QString upright = print("audit", ReportRenderer::Render("Audit", m, options()));
    EXPECT_LT(PdfTools::pageSize(upright).width(), PdfTools::pageSize(upright).height());
}

TEST(ReportPainterTest, TaxFormPrintsBothG1FieldsInTheTaxSheet)
{
    ReportModel m;
    m.setField("G1_data", 12345.6, K::Number); // the form prints its own "$"
    m.setField("1A_data", 1122.33, K::Number);
    ReportRenderer::Options o = options();
    o.colour = false;
    const QString pdf = print("bas", ReportRenderer::Render("BAS", m, o));
    const QString text = PdfTools::text(pdf);
    EXPECT_EQ(text.count("12,345.60"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("01/07/2024"));
    EXPECT_FALSE(text.contains("00/00/0000"));
}

} // namespace

namespace {

// The columns of the cashbook's list.
Report::Section& cashbookSection(ReportModel& m)
{
    return m.addSection("Detail", {{"Date", K::Date}, {"Account"}, {"Details"}, {"Payments", K::Money},
                                   {"Receipts", K::Money}, {"Balance", K::Money}});
}

// The model with its list's rows read from a stream, as a builder keeps a long list, rather than held.
ReportModel streamedCopy(const ReportModel& m)
{
    ReportModel streamed = m;
    const QList<Report::Row> rows = m.sections.first().rows;
    streamed.sections.first().rows.clear();
    streamed.sections.first().stream = [rows] {
        return Report::RowReader([rows, at = 0](Report::Row& row) mutable {
            if (at >= rows.size())
                return false;
            row = rows[at++];
            return true;
        });
    };
    return streamed;
}

// A long list is drawn row by row under its template's heading row: every row once, in order,
// whole, the heading row on every page and the report's heading on the first.
TEST(ReportPainterTest, LongListsAreDrawnRowByRow)
{
    ReportModel m;
    Report::Section& d = cashbookSection(m);
    for (int i = 1; i <= 150; ++i)
        d.rows.append({{QDate(2024, 7, 1).addDays(i), "1001 Sales", QString("Line %1 here").arg(i, 3, 10, QChar('0')),
                        QVariant(), 10 + i, 100 * i}});
    d.rows.append({{QVariant(), QVariant(), "Total", QVariant(), 150 * 10 + 150 * 151 / 2, 15000}, Report::Style::GrandTotal});
    ReportRenderer::Options whole = options();
    const RenderedReport once = ReportRenderer::Render("Cashbook", m, whole);
    ASSERT_TRUE(once.apart.rows.isEmpty());
    ReportRenderer::Options apart = options();
    apart.longSection = 20;
    const RenderedReport split = ReportRenderer::Render("Cashbook", m, apart);
    ASSERT_EQ(split.apart.rows.size(), 151);
    EXPECT_EQ(split.wholeHtml(), once.html);

    ReportPainter painter(split, QDate(2024, 9, 30));
    const QString pdf = output("longlist.pdf");
    const int pages = painter.PrintToPdf(pdf);
    ASSERT_GE(pages, 3);
    // About as many pages as the same list laid out as one document.
    EXPECT_NEAR(pages, ReportPainter(once).pageCount(), 1);
    painter.PageImage(1, 80).save(output("longlist-page2.png"));
    EXPECT_EQ(PdfTools::pages(pdf), pages);
    int expected = 1;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfTools::text(pdf, page);
        EXPECT_TRUE(text.contains(QString("page %1 of %2").arg(page).arg(pages)));
        EXPECT_TRUE(text.contains(QRegularExpression("Date\\s+Account\\s+Details\\s+Payments\\s+Receipts\\s+Balance"))) << page;
        EXPECT_EQ(text.contains("Cashbook Report\n"), page == 1); // the report's heading only on its first page
        for (const QString& line : text.split('\n')) {
            const auto match = QRegularExpression("Line (\\d{3}) here").match(line);
            if (!match.hasMatch())
                continue;
            EXPECT_EQ(match.captured(1).toInt(), expected) << "page " << page;
            EXPECT_TRUE(line.contains(QString("$%1.00").arg(10 + expected))) << line.toStdString();
            ++expected;
        }
    }
    EXPECT_EQ(expected, 151);
    EXPECT_TRUE(PdfTools::text(pdf, pages).contains("$12,825.00"));

    // The same rows read from a stream rather than held: the same pages, word for word.
    const ReportModel streamed = streamedCopy(m);
    const RenderedReport fromStream = ReportRenderer::Render("Cashbook", streamed, options());
    EXPECT_TRUE(fromStream.apart.stream);
    EXPECT_EQ(fromStream.wholeHtml(), once.html);
    ReportPainter streamPainter(fromStream, QDate(2024, 9, 30));
    const QString streamPdf = output("longlist-stream.pdf");
    ASSERT_EQ(streamPainter.PrintToPdf(streamPdf), pages);
    for (int page = 1; page <= pages; ++page)
        EXPECT_EQ(PdfTools::text(streamPdf, page), PdfTools::text(pdf, page)) << page;
    // A page drawn on its own, out of order, is the page printed.
    EXPECT_EQ(streamPainter.PageImage(pages - 1, 80), painter.PageImage(pages - 1, 80));
    EXPECT_EQ(streamPainter.PageImage(0, 80), painter.PageImage(0, 80));
}

} // namespace

namespace {

// A figure wider than its column's heading widens the column, taking the room from the text
// columns, so it never runs over its neighbour; the heading row moves with it. Held and streamed
// rows alike: the widest figure is found in the one measuring pass.
TEST(ReportPainterTest, FiguresWiderThanTheirHeadingStandClearOfTheirNeighbours)
{
    ReportModel m;
    Report::Section& d = cashbookSection(m);
    for (int i = 1; i <= 60; ++i)
        d.rows.append({{QDate(2024, 7, 1).addDays(i), "1001 Sales", QString("Line %1 of the takings").arg(i), QVariant(), 10,
                        100 * i}});
    // Far into the list, so the columns are known only once every row has been measured.
    d.rows[45].cells[3] = 777777777.77;
    d.rows[50].cells[4] = 123456789012.34;
    d.rows[50].cells[5] = -987654321098.76;
    ReportRenderer::Options apart = options();
    apart.longSection = 20;

    const ReportModel streamed = streamedCopy(m);
    for (const auto& [name, model] : {std::pair{"wide-figures", m}, std::pair{"wide-figures-stream", streamed}}) {
        SCOPED_TRACE(name);
        const RenderedReport page = ReportRenderer::Render("Cashbook", model, apart);
        ASSERT_TRUE(page.apart.rows.size() == 60 || page.apart.stream);
        const QString pdf = print(name, page);
        const QRectF payment = PdfTools::wordBox(pdf, "$777,777,777.77");
        const QRectF receipt = PdfTools::wordBox(pdf, "$123,456,789,012.34");
        const QRectF balance = PdfTools::wordBox(pdf, "-$987,654,321,098.76");
        ASSERT_FALSE(receipt.isNull() || balance.isNull() || payment.isNull()) << PdfTools::text(pdf).toStdString();
        EXPECT_LT(payment.right(), receipt.left());
        EXPECT_LT(receipt.right(), balance.left());
        EXPECT_LE(balance.right(), 595.3 - 53.8 + 0.5); // within the right margin
        // The text beside the figures keeps to its own column, wrapped where it must be.
        const QRectF details = PdfTools::wordBox(pdf, "takings");
        ASSERT_FALSE(details.isNull());
        EXPECT_LT(details.right(), payment.left());
        // The figures stand right under their captions, which moved with them.
        for (const auto& [caption, figureBox] : {std::pair{"Receipts", receipt}, std::pair{"Balance", balance}}) {
            const QRectF heading = PdfTools::wordBox(pdf, caption);
            ASSERT_FALSE(heading.isNull()) << caption;
            EXPECT_NEAR(heading.right(), figureBox.right(), 1.5) << caption;
        }
    }
}

} // namespace

namespace {

// The lines of a wrapped text: its glyphs' distinct baselines.
int lineCount(const ReportPainter::WrappedText& wrapped)
{
    QSet<qreal> baselines;
    for (const QGlyphRun& run : wrapped.runs)
        for (const QPointF& at : run.positions())
            baselines.insert(at.y());
    return int(baselines.size());
}

// A cell that wraps is laid out once and drawn from its glyphs: the lines, the height and the
// pixels the text engine gives the same text word-wrapped in the same box, a word wider than the
// column cut at its edge as the engine cuts it.
TEST(ReportPainterTest, WrappedCellsTakeTheLinesOfTheTextEngine)
{
    struct Case {
        const char* name;
        qreal width;
        QString text;
        int lines; // at least
    };
    const Case cases[] = {
        {"two lines", 120, "4001 Accounting and legal fees", 2},
        {"many lines", 70, "Company 26, Pty Ltd of the harbour street markets and the bakery next door", 6},
        {"one word wider than the column", 60, "Electricityandgasforthewholeyear paid", 2},
        {"spaces, a tab, a new line and a carriage return", 150, "Rent  for\tJuly\nand August\rin advance", 3},
        {"a column narrower than any letter", 4, "Wages paid", 2},
    };
    QFont regular(QStringLiteral("Verdana"));
    regular.setPixelSize(17);
    QFont bold = regular;
    bold.setBold(true);
    const QPointF origin(20.5, 10.25); // a cell's top left is rarely on a whole pixel
    for (const QFont& font : {regular, bold}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (font.bold() ? ", bold" : ""));
            const ReportPainter::WrappedText wrapped = ReportPainter::WrapText(font, c.width, c.text);
            const QRectF engine =
                QFontMetricsF(font).boundingRect(QRectF(0, 0, c.width, 1e6), Qt::TextWordWrap, c.text);
            EXPECT_EQ(wrapped.height, engine.height());
            EXPECT_EQ(wrapped.width, engine.width());
            EXPECT_GE(lineCount(wrapped), c.lines);

            const QRectF box(origin, QSizeF(c.width, wrapped.height));
            QImage drawn(400, 400, QImage::Format_RGB32), expected(drawn.size(), drawn.format());
            drawn.fill(Qt::white);
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setFont(font);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, c.text);
            }
            {
                QPainter painter(&drawn);
                if (wrapped.width > c.width)
                    painter.setClipRect(box);
                for (const QGlyphRun& run : wrapped.runs)
                    painter.drawGlyphRun(origin, run);
            }
            EXPECT_EQ(drawn, expected);
        }
    }
}

} // namespace

namespace {

struct PdfWord {
    int page; // from 1
    QString text;
    QRectF box; // in points from the page's top left
};

// Every word of a PDF with its page and box, page by page in the reader's order.
QList<PdfWord> pdfWords(const QString& pdf)
{
    const QString xml = PdfTools::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                        "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5).isEmpty() && m.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        words.append({page, m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// Rows whose text wraps to one line or to many, with a figure wide enough to narrow the text
// columns: the pages the measuring pass numbers are the pages drawn, and every row stands whole
// on its page, in order, clear of the rows around it and above the footer.
TEST(ReportPainterTest, RowsThatWrapFillThePagesTheMeasuringPassNumbered)
{
    ReportModel m;
    Report::Section& d = cashbookSection(m);
    const QStringList filler{"harbour", "street", "bakery", "flour", "and", "yeast", "for", "the", "week"};
    int yeast = 0;
    for (int i = 1; i <= 240; ++i) {
        QStringList details{QString("r%1").arg(i, 3, 10, QChar('0'))};
        for (int w = 0; w < (i * 7) % 23; ++w)
            details << filler[(i + w) % filler.size()];
        yeast += int(details.count("yeast"));
        d.rows.append({{QDate(2024, 7, 1).addDays(i % 365), i % 4 ? "1001 Sales" : "4001 Accounting and legal fees",
                        details.join(' '), QVariant(), 10 + i, 100 * i}});
    }
    d.rows[100].cells[5] = -987654321098.76;
    const RenderedReport page = ReportRenderer::Render("Cashbook", streamedCopy(m), options());
    ASSERT_TRUE(page.apart.stream);

    ReportPainter painter(page, QDate(2024, 9, 30));
    const int pages = painter.pageCount();
    ASSERT_GE(pages, 4);
    const QString pdf = output("wrapped-rows.pdf");
    ASSERT_EQ(painter.PrintToPdf(pdf), pages);
    EXPECT_EQ(PdfTools::pages(pdf), pages);
    painter.PageImage(1, 80).save(output("wrapped-rows-page2.png"));
    for (int n = 1; n <= pages; ++n)
        EXPECT_TRUE(PdfTools::text(pdf, n).contains(QString("page %1 of %2").arg(n).arg(pages))) << n;

    const QList<PdfWord> words = pdfWords(pdf);
    const qreal bodyBottom = 841.89 - ReportPainter::MarginPoints;
    QList<PdfWord> markers;
    int found = 0, lineStarts = 0;
    for (const PdfWord& w : words) {
        if (QRegularExpression(QStringLiteral("^r\\d{3}$")).match(w.text).hasMatch())
            markers.append(w);
        found += w.text == "yeast";
        // Each word in the body or in the footer, never between them.
        EXPECT_TRUE(w.box.bottom() <= bodyBottom + 0.5 || w.box.top() >= bodyBottom + 10) << w.text.toStdString();
    }
    EXPECT_EQ(found, yeast);
    ASSERT_EQ(markers.size(), 240);
    for (int i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].text, QString("r%1").arg(i + 1, 3, 10, QChar('0')));
        if (i > 0 && markers[i].page == markers[i - 1].page) {
            EXPECT_GT(markers[i].box.top(), markers[i - 1].box.bottom()) << i;
        } else if (i > 0) {
            EXPECT_EQ(markers[i].page, markers[i - 1].page + 1);
        }
    }
    EXPECT_EQ(markers.last().page, pages);
    // No word runs into another: a row drawn taller than it was measured would overlap the next.
    for (int i = 0; i < words.size(); ++i) {
        if (std::abs(words[i].box.left() - markers.first().box.left()) < 0.5)
            ++lineStarts;
        for (int j = i + 1; j < words.size() && words[j].page == words[i].page; ++j)
            EXPECT_FALSE(words[i].box.adjusted(0.2, 0.5, -0.2, -0.5).intersects(words[j].box.adjusted(0.2, 0.5, -0.2, -0.5)))
                << words[i].text.toStdString() << " / " << words[j].text.toStdString() << " page " << words[i].page;
    }
    EXPECT_GT(lineStarts, 2 * 240); // the details wrap: more lines start in their column than there are rows
}

} // namespace

namespace {

// Figures and dates are set from their characters' glyphs, other text shaped whole: either way a
// line draws the pixels the text engine draws for the same text.
TEST(ReportPainterTest, FiguresSetGlyphByGlyphDrawWhatTheTextEngineDraws)
{
    const QStringList texts{"$1,234.56", "-$987,654,321,098.76", "($12.50)", "12.5%", "01/07/2024", "1001 Sales",
                            "7/7", "$1,234.56 owed"};
    QFont regular(QStringLiteral("Verdana"));
    regular.setPixelSize(19);
    QFont bold = regular, italic = regular;
    bold.setBold(true);
    italic.setItalic(true);
    const QPointF origin(7.5, 9.25);
    for (const QFont& font : {regular, bold, italic}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + (font.bold() ? ", bold" : font.italic() ? ", italic" : ""));
            QImage drawn(320, 40, QImage::Format_RGB32), expected(drawn.size(), drawn.format());
            drawn.fill(Qt::white);
            expected.fill(Qt::white);
            {
                QPainter painter(&expected);
                painter.setFont(font);
                painter.drawText(origin + QPointF(0, QFontMetricsF(font).ascent()), text);
            }
            {
                QPainter painter(&drawn);
                for (const QGlyphRun& run : ReportPainter::LineGlyphs(font, text))
                    painter.drawGlyphRun(origin, run);
            }
            EXPECT_EQ(drawn, expected);
        }
    }
}

} // namespace

namespace {

// data deflated in one go at the level (zlib's stream format, as a PDF's /FlateDecode streams).
QByteArray deflated(const QByteArray& data, int level)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, level), Z_OK);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A /FlateDecode stream of a PDF file: its bytes as written and what they inflate to.
struct FlateStream {
    QByteArray written;
    QByteArray content;
};

QList<FlateStream> flateStreams(const QByteArray& pdf)
{
    QList<FlateStream> streams;
    for (qsizetype at = pdf.indexOf("/FlateDecode"); at >= 0; at = pdf.indexOf("/FlateDecode", at + 1)) {
        qsizetype start = pdf.indexOf("stream", at);
        if (start < 0) break;
        start += 6;
        if (pdf.mid(start, 2) == "\r\n") start += 2;
        else if (pdf.at(start) == '\n') start += 1;
        z_stream stream{};
        EXPECT_EQ(inflateInit(&stream), Z_OK);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.constData() + start));
        stream.avail_in = uInt(pdf.size() - start);
        QByteArray content;
        int result = Z_OK;
        while (result == Z_OK) {
            char chunk[16384];
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            result = inflate(&stream, Z_NO_FLUSH);
            content.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        }
        EXPECT_EQ(result, Z_STREAM_END) << "a stream at byte " << start;
        streams.append({pdf.mid(start, qsizetype(stream.total_in)), content});
        inflateEnd(&stream);
    }
    return streams;
}

// A printed report's streams (its pages and its fonts) are deflated at level 3, which the program
// asks zlib for in place of the default level the PDF engine asks for: each stream of the file is
// what deflating its content at level 3 gives, byte for byte, and differs from what the default
// level gives.
TEST(ReportPainterTest, APrintedReportIsDeflatedAtLevelThree)
{
    ReportModel m;
    Report::Section& d = cashbookSection(m);
    double balance = 0;
    for (int i = 1; i <= 120; ++i) {
        balance += i % 4 ? -(i + 0.35) : 3 * i;
        d.rows.append({{QDate(2024, 7, 1).addDays(i % 90), "1001 Sales", QStringLiteral("Harbour Street customer %1").arg(i),
                        i % 4 ? QVariant(i + 0.35) : QVariant(), i % 4 ? QVariant() : QVariant(3 * i), balance}});
    }
    const QString pdf = output("level-three.pdf");
    ASSERT_GE(ReportPainter(ReportRenderer::Render("Cashbook", m, options()), QDate(2024, 9, 30)).PrintToPdf(pdf), 2);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<FlateStream> streams = flateStreams(file.readAll());
    int pages = 0, unlikeDefault = 0;
    for (const FlateStream& stream : streams) {
        // (Compared whole; a difference shows in the level zlib writes into the stream's second byte.)
        EXPECT_TRUE(deflated(stream.content, 3) == stream.written)
            << "a stream of " << stream.content.size() << " bytes, header 0x" << stream.written.left(2).toHex().constData();
        pages += stream.content.contains("BT\n");
        unlikeDefault += deflated(stream.content, Z_DEFAULT_COMPRESSION) != stream.written;
    }
    EXPECT_GE(pages, 2) << "the pages' text is among the streams";
    EXPECT_GE(unlikeDefault, 2) << "the default level gives other bytes for the pages";
}

// A page's glyphs go to the PDF in one run per font and colour: a text set partly in a fallback
// font (an arc only a monospaced font has) and figures in red and in black still print every character
// of every row, in its row. A stream compressed outside the printing keeps the level it asks for.
TEST(ReportPainterTest, RowsInTwoFontsAndTwoColoursPrintEveryCharacter)
{
    QByteArray sample;
    for (int i = 0; i < 4000; ++i)
        sample += QByteArray::number(i * 37 % 1000) + " 0 Td <00" + QByteArray::number(i % 90) + "> Tj\n";
    const QByteArray atDefault = deflated(sample, Z_DEFAULT_COMPRESSION);
    EXPECT_EQ(atDefault, deflated(sample, 6));
    EXPECT_NE(deflated(sample, 3), atDefault);

    ReportModel m;
    Report::Section& d = cashbookSection(m);
    double balance = 0;
    for (int i = 1; i <= 90; ++i) {
        balance += i % 3 ? -(i + 0.25) : 2 * i;
        d.rows.append({{QDate(2024, 7, 1).addDays(i), "1001 Sales", QString::fromUtf8("Caf\u00e9 \u2312%1 Ltd").arg(i, 2, 10, QChar('0')),
                        i % 3 ? QVariant(i + 0.25) : QVariant(), i % 3 ? QVariant() : QVariant(2 * i), balance}});
    }
    ReportRenderer::Options apart = options();
    apart.longSection = 20;
    const RenderedReport page = ReportRenderer::Render("Cashbook", m, apart);
    ASSERT_EQ(page.apart.rows.size(), 90);
    ASSERT_TRUE(page.colour);
    ReportPainter painter(page, QDate(2024, 9, 30));
    const QString pdf = output("two-fonts.pdf");
    const int pages = painter.PrintToPdf(pdf);
    ASSERT_GE(pages, 2);
    EXPECT_EQ(deflated(sample, Z_DEFAULT_COMPRESSION), atDefault); // the printing's level ended with it

    int expected = 1;
    for (int n = 1; n <= pages; ++n) {
        for (const QString& line : PdfTools::text(pdf, n).split('\n')) {
            const auto match = QRegularExpression(QString::fromUtf8("Caf\u00e9 \u2312(\\d\\d) Ltd")).match(line);
            if (!match.hasMatch())
                continue;
            EXPECT_EQ(match.captured(1).toInt(), expected) << line.toStdString();
            ++expected;
        }
    }
    EXPECT_EQ(expected, 91);
    // The negative balances in red beside the black figures.
    const QImage first = painter.PageImage(0, 80);
    int red = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            red += qRed(first.pixel(x, y)) > 200 && qGreen(first.pixel(x, y)) < 80;
    EXPECT_GT(red, 100);
    first.save(output("two-fonts-page1.png"));
}

} // namespace
