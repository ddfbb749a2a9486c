#include "platform/widgets/ReportPainter.h"

#include "TemplateFiller.h"
#include "platform/widgets/PdfCompression.h"
#include "platform/ReportEngine.h"
#include "platform/TempFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryFile>
#include <QTextTable>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <vector>

namespace {
const QSizeF A4Points(595.276, 841.890);

// Every page is laid out on one device of the printer's resolution, whatever it is painted on,
// so the preview, the printer and the PDF file break the pages at the same rows.
QPaintDevice* layoutDevice()
{
    // Kept for the whole run: it is never painted on, only measured.
    static QPdfWriter* writer = [] {
        auto* w = new QPdfWriter(new QBuffer);
        w->setResolution(1200);
        return w;
    }();
    return writer;
}

qreal toDevice() { return layoutDevice()->logicalDpiY() / 72.0; }

// The last table of a document (the one a section kept apart belongs to).
QTextTable* lastTable(QTextFrame* frame, QTextTable* last = nullptr)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child); table && (!last || table->firstPosition() > last->firstPosition()))
            last = table;
        last = lastTable(child, last);
    }
    return last;
}

bool figure(Report::Kind kind)
{
    return kind == Report::Kind::Money || kind == Report::Kind::Number || kind == Report::Kind::Percent;
}

// The report style sheet's fonts of the row styles (9pt rows, bold sums and captions, a larger
// total and grand total, small italic lines under a row), in the layout device's pixels.
QFont rowFont(const Report::Row& row)
{
    qreal points = 9;
    bool bold = false, italic = false;
    switch (row.style) {
    case Report::Style::Detail:
        bold = row.level == 1;
        italic = row.level >= 3;
        points = row.level >= 3 ? 8 : 9;
        break;
    case Report::Style::Caption:
    case Report::Style::Subtotal:
        bold = true;
        break;
    case Report::Style::Total:
        bold = true;
        points = 11;
        break;
    case Report::Style::GrandTotal:
        bold = true;
        points = 14;
        break;
    }
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(qRound(points * toDevice()));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Which of the row fonts a row takes: the detail levels, then the captions and subtotals, the
// total and the grand total.
int fontIndex(const Report::Row& row)
{
    switch (row.style) {
    case Report::Style::Detail:
        return qBound(0, row.level, 3);
    case Report::Style::Caption:
    case Report::Style::Subtotal:
        return 4;
    case Report::Style::Total:
        return 5;
    case Report::Style::GrandTotal:
        return 6;
    }
    return 0;
}
constexpr int RowFonts = 7;

// A text on one line in a font on the layout device: its glyph runs, and their baseline below
// the line's top.
std::pair<QList<QGlyphRun>, qreal> shapeLine(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return {layout.glyphRuns(), line.ascent()};
}

// The characters figures and dates are written in.
constexpr char FigureCharacters[] = "0123456789$,.-()%/";
// Which of the first 128 characters are among them.
constexpr std::array<bool, 128> FigureTable = [] {
    std::array<bool, 128> table{};
    for (const char c : FigureCharacters)
        if (c != 0)
            table[quint8(c)] = true;
    return table;
}();

// A glyph's place on a whole unit of the layout's 1,200 dpi (a shift under 1/2,400 inch), halves
// away from zero: the PDF writes a glyph's place as a short whole number, and its page
// compresses faster.
inline qreal wholeUnit(qreal v)
{
    qint64 whole = qint64(v); // toward zero; v - whole is exact
    const qreal rest = v - qreal(whole);
    if (rest >= 0.5)
        ++whole;
    else if (rest <= -0.5)
        --whole;
    return qreal(whole);
}

// A font's glyphs for the characters of figures and dates, when each of them stands alone in it:
// one glyph of its own, with the same advance beside any other of them (no kerning, no ligature).
// A figure is then set glyph by glyph exactly as the text engine shapes it whole, which a list
// needs for its balances: nearly every one is new.
class FigureGlyphs {
public:
    FigureGlyphs(const QFont& font, const QFontMetricsF& metrics)
    {
        const QString characters = QString::fromLatin1(FigureCharacters);
        QPointF origin;
        for (const QChar c : characters) {
            const auto [runs, ascent] = shapeLine(QString(c), font);
            if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1)
                return;
            if (c == characters.front()) {
                m_run = runs[0];
                m_ascent = ascent;
                origin = runs[0].positions().first();
            } else if (runs[0].positions().first() != origin || !(runs[0].rawFont() == m_run.rawFont())) {
                return;
            }
            m_index[c.unicode()] = runs[0].glyphIndexes().first();
            m_measured[c.unicode()] = metrics.horizontalAdvance(QString(c));
        }
        for (const QChar a : characters) {
            for (const QChar b : characters) {
                const QString pair = QString(a) + b;
                const auto [runs, ascent] = shapeLine(pair, font);
                if (runs.size() != 1 || runs[0].glyphIndexes() != QList<quint32>{m_index[a.unicode()], m_index[b.unicode()]})
                    return;
                const QList<QPointF> at = runs[0].positions();
                const qreal step = at[1].x() - at[0].x();
                if (at[0] != origin || at[1].y() != origin.y() || (b != characters.front() && step != m_advance[a.unicode()]))
                    return;
                m_advance[a.unicode()] = step;
                if (metrics.horizontalAdvance(pair) != m_measured[a.unicode()] + m_measured[b.unicode()])
                    return;
            }
        }
        m_origin = origin;
        m_alone = true;
    }

    // The glyphs of a text written in those characters alone, as the text engine places them;
    // false for any other text.
    bool set(const char* text, quint32 size, QGlyphRun& run, qreal& ascent) const
    {
        if (!m_alone || !figureText(text, size))
            return false;
        QList<quint32> indexes(size);
        QList<QPointF> positions(size);
        QPointF at = m_origin;
        for (quint32 i = 0; i < size; ++i) {
            const auto c = quint8(text[i]);
            indexes[i] = m_index[c];
            positions[i] = at;
            at.rx() += m_advance[c];
        }
        run = m_run;
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        ascent = m_ascent;
        return true;
    }
    // Whether the font's figure glyphs stand alone (`place` and `run` are then to be used).
    bool alone() const { return m_alone; }
    // The glyph run the figures are drawn in (its glyphs are of no account), and their baseline
    // below the top of their line.
    const QGlyphRun& run() const { return m_run; }
    qreal ascent() const { return m_ascent; }
    // Appends the glyphs of a text written in those characters alone, placed as `set` places them
    // from `at`, each place on a whole unit.
    void place(const char* text, quint32 size, const QPointF& at, QList<quint32>& indexes, QList<QPointF>& positions) const
    {
        qreal x = m_origin.x();
        const qreal y = wholeUnit(m_origin.y() + at.y());
        for (quint32 i = 0; i < size; ++i) {
            const auto c = quint8(text[i]);
            indexes.append(m_index[c]);
            positions.append(QPointF(wholeUnit(x + at.x()), y));
            x += m_advance[c];
        }
    }
    // The width of such a text by the font's metrics; false for any other text.
    bool measure(const QString& text, qreal& width) const
    {
        if (!m_alone)
            return false;
        qreal sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 128 || !isFigure(char(c.unicode())))
                return false;
            sum += m_measured[c.unicode()];
        }
        width = sum;
        return true;
    }

    static bool isFigure(char c) { return quint8(c) < 128 && FigureTable[quint8(c)]; }
    static bool figureText(const char* text, quint32 size)
    {
        for (quint32 i = 0; i < size; ++i)
            if (!isFigure(text[i]))
                return false;
        return size > 0;
    }

private:
    bool m_alone = false;
    QGlyphRun m_run;
    qreal m_ascent = 0;
    QPointF m_origin;
    std::array<quint32, 128> m_index{};
    std::array<qreal, 128> m_advance{};
    std::array<qreal, 128> m_measured{};
};

// A row font with its metrics, made once for all the rows that take it.
struct MeasuredFont {
    QFont font;
    QFontMetricsF metrics;
    explicit MeasuredFont(const QFont& f) : font(f), metrics(f) {}

    // The width of a text, remembered: a list repeats its accounts, payees, dates and amounts.
    qreal advance(const QString& text)
    {
        if (const auto found = widths.constFind(text); found != widths.cend())
            return *found;
        qreal width = 0;
        if (mayBeFigure(text) && figures().measure(text, width))
            return width;
        if (widths.size() > 50000)
            widths.clear();
        return widths.insert(text, metrics.horizontalAdvance(text)).value();
    }
    QHash<QString, qreal> widths;

    // The figure glyphs of the font, looked at when the first figure needs them.
    const FigureGlyphs& figures() const
    {
        if (!m_figures)
            m_figures = std::make_unique<FigureGlyphs>(font, metrics);
        return *m_figures;
    }

private:
    static bool mayBeFigure(const QString& text) { return !text.isEmpty() && text.front().unicode() < 128 && FigureGlyphs::isFigure(char(text.front().unicode())); }
    mutable std::unique_ptr<FigureGlyphs> m_figures;
};

// A cell as the rows' file keeps it.
enum CellFlag : quint8 { Negative = 1, Ruled = 2 };

// Figures and dates stand on one line, whole: their column is made as wide as the widest of them.
bool oneLine(Report::Kind kind) { return figure(kind) || kind == Report::Kind::Date; }

// The rows' file is written through a buffer and read back a row at a time: each row is its
// length, then its font, style and number of cells, then each cell's column, flags, width and
// text (UTF-8), so a row is read whole and its cells point into the buffer.
class RowWriter {
public:
    explicit RowWriter(QFile& file) : m_file(file) { m_buffer.reserve(Chunk + 4096); }
    qint64 pos() const { return m_written + m_buffer.size(); }
    void beginRow(quint8 font, quint8 style, quint8 cells)
    {
        m_rowStart = m_buffer.size();
        put(quint32(0));
        put(font);
        put(style);
        put(cells);
    }
    void cell(quint8 column, quint8 flags, float advance, const QByteArray& text)
    {
        put(column);
        put(flags);
        put(advance);
        put(quint32(text.size()));
        m_buffer.append(text);
    }
    bool endRow()
    {
        const quint32 size = quint32(m_buffer.size() - m_rowStart);
        std::memcpy(m_buffer.data() + m_rowStart, &size, sizeof size);
        return m_buffer.size() < Chunk || flush();
    }
    bool flush()
    {
        const bool ok = m_file.write(m_buffer) == m_buffer.size();
        m_written += m_buffer.size();
        m_buffer.clear();
        return ok;
    }

private:
    static constexpr qsizetype Chunk = 1 << 20;
    template <typename T> void put(T value) { m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value); }
    QFile& m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    qsizetype m_rowStart = 0;
};

struct RowCell {
    quint8 column, flags;
    float advance;
    const char* text;
    quint32 size;
    QString string() const { return QString::fromUtf8(text, size); }
};

struct RowRecord {
    quint8 font = 0, style = 0;
    std::vector<RowCell> cells;
};

class RowReader {
public:
    RowReader(QFile& file, qint64 from, qint64 to) : m_file(file), m_pos(from), m_end(to) { m_ok = file.seek(from); }
    qint64 pos() const { return m_pos; }
    // The next row; false after the last one or when the file cannot be read.
    bool next(RowRecord& row)
    {
        if (!m_ok || m_pos >= m_end || !ensure(sizeof(quint32)))
            return false;
        quint32 size = 0;
        std::memcpy(&size, m_buffer.constData() + m_at, sizeof size);
        if (size < 7 || !ensure(size))
            return m_ok = false;
        const char* p = m_buffer.constData() + m_at + sizeof size;
        const char* end = m_buffer.constData() + m_at + size;
        row.font = quint8(p[0]);
        row.style = quint8(p[1]);
        const int count = quint8(p[2]);
        p += 3;
        row.cells.resize(count);
        for (RowCell& cell : row.cells) {
            if (end - p < 10)
                return m_ok = false;
            cell.column = quint8(p[0]);
            cell.flags = quint8(p[1]);
            std::memcpy(&cell.advance, p + 2, sizeof cell.advance);
            std::memcpy(&cell.size, p + 6, sizeof cell.size);
            cell.text = p + 10;
            p += 10 + cell.size;
            if (p > end)
                return m_ok = false;
        }
        m_at += size;
        m_pos += size;
        return true;
    }

private:
    bool ensure(qsizetype size)
    {
        if (m_buffer.size() - m_at >= size)
            return true;
        m_buffer.remove(0, m_at);
        m_at = 0;
        const qint64 want = std::max<qint64>(size - m_buffer.size(), std::min<qint64>(1 << 20, m_end - m_pos - m_buffer.size()));
        if (want > 0) {
            const qsizetype had = m_buffer.size();
            m_buffer.resize(had + want);
            const qint64 got = m_file.read(m_buffer.data() + had, want);
            m_buffer.resize(had + std::max<qint64>(got, 0));
        }
        return m_buffer.size() >= size;
    }
    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_pos, m_end;
    bool m_ok = true;
};
} // namespace

// Where everything goes: the pages of the head document, the rows kept apart laid out page by
// page, and the place of the rest of the page after them.
struct ReportPainter::Plan {
    std::unique_ptr<QTextDocument> head; // the whole page when nothing is kept apart
    std::unique_ptr<QTextDocument> tail;
    int headPages = 1;
    QRectF heading;                      // the table's heading row, in the head document
    QList<qreal> left, width;            // the columns
    QList<bool> oneLine;                 // figures and dates: on one line, never wrapped
    QList<bool> right;                   // figures: to the right of their column
    // The rows measured, written to a file of their own, so a long list is never held in memory;
    // rowPages[page]: where the page's rows start and end in the file, and the first one's top.
    std::unique_ptr<QTemporaryFile> rows;
    struct Rows {
        qint64 begin = -1, end = -1;
        qreal top = 0;
    };
    QList<Rows> rowPages;
    std::vector<MeasuredFont> fonts;
    int tailPage = 0;
    qreal tailTop = 0;
    int pages = 1;
    qreal padding = 0;

    // A row's height on the page: its font's line, or the lines of a text wrapped in its column.
    qreal rowHeight(const RowRecord& row) const
    {
        const QFontMetricsF& metrics = fonts[std::min<int>(row.font, RowFonts - 1)].metrics;
        qreal height = metrics.height();
        for (const RowCell& cell : row.cells)
            if (wrapped(cell))
                height = std::max(height, wrap(row.font, cell).height);
        height += 2 * padding;
        if (Report::Style(row.style) == Report::Style::GrandTotal)
            height += 3 * toDevice(); // the double rule
        return height;
    }
    // A text of one line in a row font as glyphs, shaped once: a list repeats its dates,
    // accounts, payees and amounts, and drawing glyphs already placed skips the text layout.
    // (A figure the font's figure glyphs can set is drawn from them instead, see `figures`.)
    struct Shaped {
        QList<QGlyphRun> runs;
        QList<int> faces;  // each run's face
        qreal ascent = 0; // the runs' baseline below their top
    };
    mutable std::vector<QHash<QByteArray, Shaped>> shaped;
    const Shaped& shape(int font, const RowCell& cell) const
    {
        QHash<QByteArray, Shaped>& cache = shaped[font];
        if (const auto found = cache.constFind(QByteArray::fromRawData(cell.text, qsizetype(cell.size))); found != cache.cend())
            return *found;
        if (cache.size() > 20000)
            cache.clear();
        auto [runs, ascent] = shapeLine(cell.string(), fonts[font].font);
        Shaped laid{std::move(runs), {}, ascent};
        laid.faces = facesOf(laid.runs);
        return *cache.insert(QByteArray(cell.text, qsizetype(cell.size)), std::move(laid));
    }
    // The figure glyphs of a row font when they stand alone, with their face; null otherwise.
    const FigureGlyphs* figures(int font, int& face) const
    {
        if (figureFaces.empty())
            figureFaces.assign(fonts.size(), -2);
        int& known = figureFaces[size_t(font)];
        if (known == -2)
            known = fonts[font].figures().alone() ? faceOf(fonts[font].figures().run()) : -1;
        face = known;
        return known >= 0 ? &fonts[font].figures() : nullptr;
    }
    mutable std::vector<int> figureFaces; // by font: -2 not looked at, -1 not standing alone

    // The faces the rows' glyphs are drawn in, numbered as they come: a raw font with the flags
    // of the run, kept as the first run seen in it.
    mutable std::vector<QGlyphRun> faces;
    int faceOf(const QGlyphRun& run) const
    {
        const QRawFont font = run.rawFont();
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].flags() == run.flags() && faces[i].rawFont() == font)
                return int(i);
        faces.push_back(run);
        return int(faces.size() - 1);
    }
    QList<int> facesOf(const QList<QGlyphRun>& runs) const
    {
        QList<int> numbers;
        numbers.reserve(runs.size());
        for (const QGlyphRun& run : runs)
            numbers << faceOf(run);
        return numbers;
    }

    // A text wrapped in its column, laid out once: a list repeats its accounts and payees. A
    // text the word wrap does not lay out is measured, and later drawn, by the text engine.
    struct Wrapped : WrappedText {
        bool engine = false;
        QList<int> faces; // each run's face
    };
    mutable std::vector<QHash<QByteArray, Wrapped>> wrappedCells; // by font and column
    const Wrapped& wrap(int font, const RowCell& cell) const
    {
        font = std::min<int>(font, RowFonts - 1);
        if (wrappedCells.empty())
            wrappedCells.resize(size_t(RowFonts) * width.size());
        QHash<QByteArray, Wrapped>& cache = wrappedCells[size_t(font) * width.size() + cell.column];
        if (const auto found = cache.constFind(QByteArray::fromRawData(cell.text, qsizetype(cell.size))); found != cache.cend())
            return *found;
        if (cache.size() > 10000)
            cache.clear();
        const QString text = cell.string();
        Wrapped laid{WrapText(fonts[font].font, width[cell.column], text), false, {}};
        if (laid.runs.isEmpty() && laid.height == 0) {
            laid.engine = true;
            laid.height = fonts[font].metrics.boundingRect(QRectF(0, 0, width[cell.column], 1e6), Qt::TextWordWrap, text).height();
        }
        laid.faces = facesOf(laid.runs);
        return *cache.insert(QByteArray(cell.text, qsizetype(cell.size)), std::move(laid));
    }

    bool wrapped(const RowCell& cell) const
    {
        return cell.column < width.size() && !oneLine[cell.column] && cell.advance > width[cell.column];
    }
};

ReportPainter::ReportPainter(RenderedReport report, const QDate& printed)
    : m_report(std::move(report)), m_printed(printed), m_flow(FlowHtml(m_report.html))
{
    const qsizetype mark = m_flow.indexOf(RenderedReport::RowsMark);
    if ((m_report.apart.rows.isEmpty() && !m_report.apart.stream) || mark < 0)
        return;
    const qsizetype close = m_flow.indexOf(QLatin1String("</table>"), mark, Qt::CaseInsensitive);
    if (close < 0)
        return;
    m_head = m_flow.left(mark) + m_flow.mid(mark + RenderedReport::RowsMark.size(),
                                            close + 8 - mark - RenderedReport::RowsMark.size());
    static const QRegularExpression head(QStringLiteral("<head\\b.*?</head>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    m_tail = QStringLiteral("<html>") + head.match(m_flow).captured(0) + QStringLiteral("<body>") + m_flow.mid(close + 8);
}

ReportPainter::~ReportPainter() = default;

QString ReportPainter::FlowHtml(const QString& html)
{
    QString flow = html;
    TemplateFiller::RemoveHidden(flow);
    for (const TemplateFiller::PositionedBox& box : TemplateFiller::PositionedBoxes(flow))
        TemplateFiller::RemoveById(flow, box.id);
    static const QRegularExpression ruleAfterTable(QStringLiteral("(</table>\\s*)(<hr)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    flow.replace(ruleAfterTable, QStringLiteral("\\1<div style=\"font-size: 1pt\">&nbsp;</div>\\2"));
    return flow;
}

QSizeF ReportPainter::paper() const { return m_report.landscape ? A4Points.transposed() : A4Points; }

QSizeF ReportPainter::body() const
{
    return QSizeF((paper().width() - 2 * MarginPoints) * toDevice(), (paper().height() - 2 * MarginPoints) * toDevice());
}

void ReportPainter::prepare(QTextDocument& doc, QPaintDevice* device) const
{
    if (device)
        doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    for (auto it = m_report.styleSheets.cbegin(); it != m_report.styleSheets.cend(); ++it) {
        QString sheet = QString::fromUtf8(it.value());
        if (it.key() == u"Reports.css")
            sheet += QStringLiteral("\n.SubHeading td { white-space: nowrap }\n"); // column headings on one line
        doc.addResource(QTextDocument::StyleSheetResource, QUrl(it.key()), sheet);
    }
    for (auto it = m_report.images.cbegin(); it != m_report.images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), QImage::fromData(it.value()));
}

std::unique_ptr<QTextDocument> ReportPainter::document(const QString& html) const
{
    auto doc = std::make_unique<QTextDocument>();
    prepare(*doc, layoutDevice());
    doc->setHtml(html);
    doc->setPageSize(body());
    return doc;
}

namespace {
// The columns of a table's heading row as its cells' text lays them out.
void headingColumns(QTextDocument& doc, QTextTable* table, QList<qreal>& left, QList<qreal>& width)
{
    left.clear();
    width.clear();
    for (int c = 0; c < table->columns(); ++c) {
        const QRectF cell = doc.documentLayout()->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block());
        left << cell.left();
        width << cell.width();
    }
}

// The widths the columns take so that every one-line column holds its widest text (`need`):
// what they gain is taken from the columns of wrapping text, first from the room each has
// beside its widest text (`widest`), then in proportion to what each has above its least
// (`least`), never below it. `width` is changed in place; false when nothing needs to change.
bool widenColumns(QList<qreal>& width, const QList<qreal>& need, const QList<bool>& oneLine, const QList<qreal>& widest,
                  const QList<qreal>& least)
{
    qreal gain = 0;
    for (int c = 0; c < width.size(); ++c)
        if (oneLine[c])
            gain += std::max<qreal>(0, need[c] - width[c]);
    if (gain <= 0)
        return false;
    for (int c = 0; c < width.size(); ++c)
        if (oneLine[c])
            width[c] = std::max(width[c], need[c]);
    // Beyond what the text columns can give up the figures still stand whole: the page's edge
    // is the last thing to go.
    for (const bool wrapping : {false, true}) {
        auto room = [&](int c) {
            return oneLine[c] ? 0 : std::max<qreal>(0, width[c] - (wrapping ? least[c] : std::max(least[c], widest[c])));
        };
        qreal spare = 0;
        for (int c = 0; c < width.size(); ++c)
            spare += room(c);
        if (spare <= 0)
            continue;
        const qreal share = std::min<qreal>(1, gain / spare);
        for (int c = 0; c < width.size(); ++c) {
            const qreal taken = room(c) * share;
            width[c] -= taken;
            gain -= taken;
        }
        if (gain <= 1e-6)
            break;
    }
    return true;
}
} // namespace

// A section kept apart is drawn row by row under its table's heading row: a row that does not
// fit goes whole to the next page, which starts with the heading row again. The rows are read
// once, measured and written to the rows' file; the columns are then fitted to the widest
// figures, and the pages numbered from the file.
const ReportPainter::Plan& ReportPainter::plan() const
{
    if (m_plan)
        return *m_plan;
    auto plan = std::make_shared<Plan>();
    m_plan = plan;
    if (m_head.isEmpty()) {
        plan->head = document(m_flow);
        plan->headPages = plan->pages = plan->head->pageCount();
        return *plan;
    }
    plan->head = document(m_head);
    const qreal pageHeight = body().height();
    const Report::Section& section = m_report.apart;
    const int columns = std::min<int>(int(section.columns.size()), 255);
    plan->padding = 2 * toDevice();
    for (int c = 0; c < columns; ++c) {
        plan->oneLine << oneLine(section.columns[c].kind);
        plan->right << figure(section.columns[c].kind);
    }

    QTextTable* table = lastTable(plan->head->rootFrame());
    if (table && table->columns() != columns)
        table = nullptr;
    if (table) {
        headingColumns(*plan->head, table, plan->left, plan->width);
    } else {
        // No heading row to follow: equal columns across the page.
        for (int c = 0; c < columns; ++c) {
            plan->left << body().width() * c / columns + plan->padding;
            plan->width << body().width() / columns - 2 * plan->padding;
        }
    }

    for (int f = 0; f < RowFonts; ++f)
        plan->fonts.emplace_back(rowFont(f < 4 ? Report::Row{{}, Report::Style::Detail, f}
                                               : Report::Row{{}, std::array{Report::Style::Subtotal, Report::Style::Total,
                                                                            Report::Style::GrandTotal}[f - 4], 0}));

    plan->rows = std::make_unique<QTemporaryFile>();
    if (!plan->rows->open())
        throw ReportError(1, QStringLiteral("The report's pages could not be laid out: no temporary file could be made."),
                          QStringLiteral("ReportPainter"));
    const auto failed = [] {
        return ReportError(1, QStringLiteral("The report's pages could not be laid out: the temporary file could not be written."),
                           QStringLiteral("ReportPainter"));
    };

    // The measuring pass: every row's cells as text with their widths, and the widest text of
    // each column.
    QList<qreal> widest(columns, 0);
    {
        RowWriter out(*plan->rows);
        struct Cell {
            quint8 column, flags;
            float advance;
            QByteArray text;
        };
        std::vector<Cell> cells;
        const Report::RowReader read = section.read();
        for (Report::Row row; read(row);) {
            const int f = fontIndex(row);
            MeasuredFont& font = plan->fonts[f];
            cells.clear();
            for (int c = 0; c < columns && c < row.cells.size(); ++c) {
                const Report::Kind kind = section.columns[c].kind;
                const QVariant& value = row.cells.at(c);
                const QString text = Report::formatValue(value, kind);
                if (text.isEmpty())
                    continue;
                quint8 flags = 0;
                if (Report::isNegative(value, kind))
                    flags |= Negative;
                if (figure(kind) && row.style != Report::Style::Detail && row.style != Report::Style::Caption)
                    flags |= Ruled;
                const qreal advance = font.advance(text);
                widest[c] = std::max(widest[c], advance);
                cells.push_back({quint8(c), flags, float(advance), text.toUtf8()});
            }
            out.beginRow(quint8(f), quint8(row.style), quint8(cells.size()));
            for (const Cell& cell : cells)
                out.cell(cell.column, cell.flags, cell.advance, cell.text);
            if (!out.endRow())
                throw failed();
        }
        if (!out.flush() || !plan->rows->flush())
            throw failed();
    }
    for (MeasuredFont& font : plan->fonts)
        font.widths = {};
    plan->shaped.resize(plan->fonts.size());

    // The columns fitted to the widest figures (a hair more for the rounding of the widths).
    QList<qreal> need = widest;
    for (int c = 0; c < columns; ++c)
        need[c] = plan->oneLine[c] && widest[c] > 0 ? widest[c] + 0.01 * toDevice() : 0;
    if (table) {
        QList<qreal> least;
        for (int c = 0; c < columns; ++c) {
            const QTextLayout* caption = table->cellAt(0, c).firstCursorPosition().block().layout();
            least << (caption && caption->lineCount() > 0 ? caption->lineAt(0).naturalTextWidth() : 0);
        }
        QList<qreal> width = plan->width;
        if (widenColumns(width, need, plan->oneLine, widest, least)) {
            // The heading row follows the columns: each cell takes its new width, with what the
            // cells had beyond their text (padding, borders) kept as it was.
            const qreal edges = (plan->head->documentLayout()->frameBoundingRect(table).width()
                                 - std::accumulate(plan->width.cbegin(), plan->width.cend(), qreal(0))) / columns;
            // A fixed width is in the style sheet's pixels, which the text engine scales to the device.
            const qreal toPixels = 96.0 / layoutDevice()->logicalDpiX();
            for (int attempt = 0; attempt < 3; ++attempt) {
                QList<QTextLength> lengths;
                for (int c = 0; c < columns; ++c)
                    lengths << QTextLength(QTextLength::FixedLength, (width[c] + edges) * toPixels);
                QTextTableFormat format = table->format();
                format.setColumnWidthConstraints(lengths);
                table->setFormat(format);
                headingColumns(*plan->head, table, plan->left, plan->width);
                bool short_ = false;
                for (int c = 0; c < columns; ++c)
                    if (plan->oneLine[c] && plan->width[c] < need[c]) {
                        width[c] += need[c] - plan->width[c];
                        short_ = true;
                    }
                if (!short_)
                    break;
            }
        }
    } else {
        QList<qreal> width = plan->width;
        if (widenColumns(width, need, plan->oneLine, widest, QList<qreal>(columns, 0))) {
            qreal x = plan->padding;
            for (int c = 0; c < columns; ++c) {
                plan->left[c] = x;
                plan->width[c] = width[c];
                x += width[c] + 2 * plan->padding;
            }
        }
    }
    plan->headPages = plan->head->pageCount();
    // Its heading row is drawn again on every page: its text keeps its glyphs once shaped.
    for (QTextBlock block = plan->head->begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout())
            layout->setCacheEnabled(true);
    qreal tableBottom = plan->head->documentLayout()->documentSize().height();
    if (table) {
        plan->heading = plan->head->documentLayout()->frameBoundingRect(table);
        tableBottom = plan->heading.bottom();
    }

    // The numbering pass: the rows' heights from the cached metrics, nothing drawn.
    int page = std::max(0, int(tableBottom / pageHeight));
    qreal top = tableBottom - page * pageHeight;
    const qreal headingHeight = plan->heading.height();
    auto startPage = [&](int number, qint64 at) {
        while (plan->rowPages.size() <= number)
            plan->rowPages.append(Plan::Rows());
        plan->rowPages[number] = {at, at, top};
    };
    startPage(page, 0);
    RowReader in(*plan->rows, 0, plan->rows->size());
    RowRecord row;
    for (qint64 at = 0; in.next(row); at = in.pos()) {
        const qreal height = plan->rowHeight(row);
        if (top + height > pageHeight && top > headingHeight + 0.5) {
            ++page;
            top = headingHeight;
            startPage(page, at);
        }
        plan->rowPages[page].end = in.pos();
        top += height;
    }
    if (in.pos() != plan->rows->size())
        throw failed();

    plan->tail = document(m_tail);
    if (!plan->tail->toPlainText().trimmed().isEmpty()) {
        const qreal tailHeight = plan->tail->documentLayout()->documentSize().height();
        if (top + tailHeight > pageHeight && top > 0) {
            ++page;
            top = 0;
        }
        plan->tailPage = page;
        plan->tailTop = top;
    } else {
        plan->tail.reset();
    }
    plan->pages = std::max(plan->headPages, page + 1);
    return *plan;
}

int ReportPainter::pageCount() const { return plan().pages; }

void ReportPainter::paintRows(QPainter& painter, int page) const
{
    const Plan& p = plan();
    if (!p.rows || page >= p.rowPages.size() || p.rowPages[page].begin < 0)
        return;
    const qreal rule = 0.75 * toDevice();
    const Plan::Rows& place = p.rowPages[page];
    RowReader in(*p.rows, place.begin, place.end);
    const QColor red(0xff, 0, 0), black(Qt::black);
    const QPen rulePen(Qt::black, rule);
    qreal rowTop = place.top;
    int font = -1;
    QColor pen;
    auto setPen = [&](const QColor& colour) {
        if (colour != pen) {
            painter.setPen(colour);
            pen = colour;
        }
    };
    // The page's glyphs go to it in one run for each of its fonts and colours, in the order they
    // first come: every run drawn costs the page a text object of its own. (Nothing else drawn on
    // a row overlaps another row's text, so the runs may follow the rules drawn between them.)
    struct Batch {
        QColor colour;
        int face = 0;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Batch> batches;
    size_t used = 0;
    auto batch = [&](const QColor& colour, int face) -> Batch& {
        for (size_t i = 0; i < used; ++i)
            if (batches[i].face == face && batches[i].colour == colour)
                return batches[i];
        if (used == batches.size())
            batches.emplace_back();
        Batch& added = batches[used++];
        added.colour = colour;
        added.face = face;
        added.indexes.clear();
        added.positions.clear();
        return added;
    };
    auto add = [&](const QColor& colour, const QPointF& at, const QGlyphRun& run, int face) {
        Batch& to = batch(colour, face);
        to.indexes.append(run.glyphIndexes());
        for (const QPointF& glyph : run.positions())
            to.positions.append(QPointF(wholeUnit(glyph.x() + at.x()), wholeUnit(glyph.y() + at.y())));
    };
    auto flush = [&] {
        for (size_t i = 0; i < used; ++i) {
            const Batch& from = batches[i];
            setPen(from.colour);
            QGlyphRun run = p.faces[size_t(from.face)];
            run.setGlyphIndexes(from.indexes);
            run.setPositions(from.positions);
            painter.drawGlyphRun(QPointF(), run);
        }
        used = 0;
    };
    RowRecord row;
    while (in.next(row)) {
        const qreal rowHeight = p.rowHeight(row);
        const int f = std::min<int>(row.font, RowFonts - 1);
        const MeasuredFont& measured = p.fonts[f];
        if (f != font) {
            painter.setFont(measured.font);
            font = f;
        }
        const qreal top = rowTop + p.padding;
        const qreal baseline = top + measured.metrics.ascent();
        for (const RowCell& cell : row.cells) {
            const int c = cell.column;
            if (c >= p.left.size())
                continue;
            const QColor& colour = (cell.flags & Negative) && m_report.colour ? red : black;
            const QRectF box(p.left[c], top, p.width[c], rowHeight - 2 * p.padding);
            if (p.wrapped(cell)) {
                const Plan::Wrapped& lines = p.wrap(f, cell);
                // A word wider than its column is cut at the column's edge.
                if (lines.engine) {
                    setPen(colour);
                    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell.string());
                } else if (!box.contains(QRectF(box.topLeft(), QSizeF(lines.width, lines.height)))) {
                    setPen(colour);
                    painter.save();
                    painter.setClipRect(box, Qt::IntersectClip);
                    for (const QGlyphRun& run : lines.runs)
                        painter.drawGlyphRun(box.topLeft(), run);
                    painter.restore();
                } else {
                    for (qsizetype i = 0; i < lines.runs.size(); ++i)
                        add(colour, box.topLeft(), lines.runs[i], lines.faces[i]);
                }
            } else if (int face = 0; FigureGlyphs::figureText(cell.text, cell.size) && p.figures(f, face)) {
                // A figure is set from its characters' glyphs, and not kept: it is rarely drawn twice.
                const FigureGlyphs& figures = *p.figures(f, face);
                const QPointF at(p.right[c] ? box.right() - cell.advance : box.left(), baseline - figures.ascent());
                Batch& to = batch(colour, face);
                figures.place(cell.text, cell.size, at, to.indexes, to.positions);
            } else {
                const Plan::Shaped& glyphs = p.shape(f, cell);
                const QPointF at(p.right[c] ? box.right() - cell.advance : box.left(), baseline - glyphs.ascent);
                for (qsizetype i = 0; i < glyphs.runs.size(); ++i)
                    add(colour, at, glyphs.runs[i], glyphs.faces[i]);
            }
            if (!(cell.flags & Ruled))
                continue;
            // The rule above a sum, and the double rule under a grand total.
            painter.setPen(rulePen);
            pen = QColor();
            painter.drawLine(QPointF(box.left(), rowTop + rule), QPointF(box.right(), rowTop + rule));
            if (Report::Style(row.style) == Report::Style::GrandTotal) {
                const qreal bottom = rowTop + rowHeight - rule;
                painter.drawLine(QPointF(box.left(), bottom), QPointF(box.right(), bottom));
                painter.drawLine(QPointF(box.left(), bottom - 2.5 * rule), QPointF(box.right(), bottom - 2.5 * rule));
            }
        }
        rowTop += rowHeight;
    }
    flush();
}

int ReportPainter::paint(QPainter& painter, QPaintDevice* target, int first, int last,
                         const std::function<void()>& newPage) const
{
    QPaintDevice* device = layoutDevice();
    const Plan& p = plan();
    painter.save();
    const qreal scale = qreal(target->logicalDpiY()) / device->logicalDpiY();
    painter.scale(scale, scale);
    const QSizeF sheet = paper();
    const qreal margin = MarginPoints * toDevice();
    const QSizeF area = body();
    last = std::min(last, p.pages - 1);
    const QList<TemplateFiller::PositionedBox> boxes = TemplateFiller::PositionedBoxes(m_report.html);

    // Draws the part `clip` of a document (in its own coordinates) with its top left at `at`.
    auto draw = [&painter](QTextDocument& doc, const QPointF& at, const QRectF& clip) {
        painter.save();
        painter.translate(at - clip.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    };

    for (int page = first; page <= last; ++page) {
        if (page > first)
            newPage();
        const QPointF origin(margin, margin);
        if (page < p.headPages)
            draw(*p.head, origin, QRectF(QPointF(0, page * area.height()), area));
        else if (!p.heading.isEmpty())
            draw(*p.head, origin, p.heading); // the heading row again
        if (!m_head.isEmpty()) {
            painter.save();
            painter.translate(origin);
            paintRows(painter, page);
            painter.restore();
        }
        if (p.tail && page == p.tailPage)
            draw(*p.tail, origin + QPointF(0, p.tailTop), QRectF(QPointF(0, 0), QSizeF(area.width(), area.height() - p.tailTop)));

        if (page == 0) {
            for (const TemplateFiller::PositionedBox& box : boxes) {
                QTextDocument boxDoc;
                prepare(boxDoc, device);
                boxDoc.setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"Reports.css\">"
                                              "</head><body><div class=\"%1\">%2</div></body></html>")
                                   .arg(box.className.toHtmlEscaped(), box.innerHtml));
                const QRectF place((box.rect.left() + box.paddingLeft) * toDevice(), box.rect.top() * toDevice(),
                                   (box.rect.width() - box.paddingLeft - box.paddingRight) * toDevice(),
                                   box.rect.height() * toDevice());
                boxDoc.setTextWidth(place.width());
                draw(boxDoc, place.topLeft(), QRectF(QPointF(0, 0), place.size()));
            }
        }

        PaintFooter(painter, toDevice(), sheet, m_report.title, m_printed, page + 1, p.pages);
    }
    painter.restore();
    return p.pages;
}

void ReportPainter::PaintFooter(QPainter& painter, qreal pointsToDevice, const QSizeF& sheetPoints,
                                const QString& title, const QDate& printed, int page, int pages)
{
    QFont footerFont(QStringLiteral("Verdana"));
    footerFont.setPixelSize(qRound(7 * pointsToDevice));
    painter.save();
    painter.setFont(footerFont);
    painter.setPen(Qt::black);
    const QRectF line(MarginPoints * pointsToDevice, (sheetPoints.height() - MarginPoints + 12) * pointsToDevice,
                      (sheetPoints.width() - 2 * MarginPoints) * pointsToDevice, 12 * pointsToDevice);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("printed ") + printed.toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("page %1 of %2").arg(page).arg(pages));
    painter.restore();
}

ReportPainter::WrappedText ReportPainter::WrapText(const QFont& font, qreal width, const QString& text)
{
    WrappedText wrapped;
    if (text.contains(QChar(0x9c)))
        return wrapped;
    const QFont deviceFont(font, layoutDevice());
    const QFontMetricsF metrics(deviceFont);
    if (text.isEmpty()) {
        wrapped.height = metrics.height();
        return wrapped;
    }
    // Carriage returns and tabs stand as spaces, a new line breaks the line.
    QString laid = text;
    for (QChar& c : laid) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    QTextLayout layout(laid, deviceFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = metrics.leading();
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(0, width));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        wrapped.width = std::max(wrapped.width, line.naturalTextWidth());
    }
    layout.endLayout();
    wrapped.height = height;
    wrapped.runs = layout.glyphRuns();
    return wrapped;
}

QList<QGlyphRun> ReportPainter::LineGlyphs(const QFont& font, const QString& text)
{
    const QFont deviceFont(font, layoutDevice());
    const QByteArray utf8 = text.toUtf8();
    QGlyphRun run;
    qreal ascent = 0;
    if (FigureGlyphs::figureText(utf8.constData(), quint32(utf8.size()))
        && FigureGlyphs(deviceFont, QFontMetricsF(deviceFont)).set(utf8.constData(), quint32(utf8.size()), run, ascent))
        return {run};
    return shapeLine(text, deviceFont).first;
}

int ReportPainter::Print(QPrinter& printer) const
{
#ifdef __GLIBC__
    // The PDF engine takes two buffers of ten megabytes for every page it writes. Kept by the
    // allocator rather than handed back to the system after each page, they are not faulted in
    // again page after page (which costs more than drawing a page of a long list).
    static const bool keepBuffers = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(keepBuffers);
#endif
    // The pages' streams at deflate level 3: a long list's pages take 18 % more room than at
    // zlib's default level and are compressed in well under half the time.
    const PdfCompression::Level level(3);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(m_report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = paint(painter, &printer, 0, INT_MAX, [&printer] { printer.newPage(); });
    painter.end();
    return pages;
}

int ReportPainter::PrintToPdf(const QString& fileName, const QString& docName) const
{
    // Written beside the destination under a temporary name and put in place when complete.
    TempFiles::RemoveStale(QFileInfo(fileName).absolutePath());
    const QString temp = TempFiles::PathFor(fileName);
    int pages = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printer.setCreator(QStringLiteral("Quorvel"));
        printer.setDocName(docName.isEmpty() ? m_report.title : docName);
        pages = Print(printer);
    }
    if (pages > 0 && TempFiles::PutInPlace(temp, fileName)) return pages;
    QFile::remove(temp);
    return 0;
}

QImage ReportPainter::PageImage(int page, qreal dpi) const
{
    const QSizeF sheet = paper();
    QImage image(qRound(sheet.width() * dpi / 72), qRound(sheet.height() * dpi / 72), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, &image, page, page, [] {});
    painter.end();
    return image;
}

QString ReportPainter::FlowText() const
{
    QTextDocument doc;
    prepare(doc, nullptr);
    doc.setHtml(m_flow);
    return doc.toPlainText();
}
