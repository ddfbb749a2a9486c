/*
 * Edits and reads report template HTML by scanning it into a flat list of elements with their
 * positions. elements blanks comments, walks each tag, matches closing tags against a stack of
 * open ones and keeps only elements whose extent is known. Each public method parses the text it
 * is given again and acts on that list by id, by hidden style or by data-* attributes. Methods
 * that edit handle their matches from last to first, so an edit does not move the positions of
 * matches still to come.
 */
#include "TemplateFiller.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// For a void or self-closing element, contentStart, contentEnd and end all equal the position
// after its opening tag.
struct Element {
    QString tag;         // lower case
    QString openTag;     // "<tag ...>"
    int start = 0;       // the "<" of the opening tag
    int contentStart = 0;
    int contentEnd = 0;  // the "<" of the closing tag
    int end = 0;         // after the closing tag
};

const QSet<QString>& voidTags()
{
    static const QSet<QString> tags = {QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"),
                                       QStringLiteral("col"),  QStringLiteral("hr"),   QStringLiteral("img"),
                                       QStringLiteral("input"), QStringLiteral("link"), QStringLiteral("meta"),
                                       QStringLiteral("param")};
    return tags;
}

// The text with comments blanked out, so that positions stay the same.
QString masked(const QString& html)
{
    // Blanking each comment character keeps every position valid in the original html; a comment
    // with no "-->" is blanked to the end of the text.
    QString text = html;
    int start = text.indexOf(QLatin1String("<!--"));
    while (start >= 0) {
        int end = text.indexOf(QLatin1String("-->"), start + 4);
        end = end < 0 ? text.size() : end + 3;
        for (int i = start; i < end; ++i)
            text[i] = QLatin1Char(' ');
        start = text.indexOf(QLatin1String("<!--"), end);
    }
    return text;
}

// The end of a tag that starts at pos (after its ">"), quotes respected; -1 when unterminated.
int tagEnd(const QString& text, int pos)
{
    // A ">" inside a quoted value does not end the tag, and a quote is closed only by the same
    // character that opened it.
    QChar quote;
    for (int i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return -1;
}

QString tagName(const QString& text, int pos, bool* closing)
{
    // Letters, digits and hyphens form the name, lower-cased; for "<!DOCTYPE" or "< p" the name
    // comes out empty.
    int i = pos + 1;
    *closing = i < text.size() && text.at(i) == QLatin1Char('/');
    if (*closing)
        ++i;
    const int nameStart = i;
    while (i < text.size() && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('-')))
        ++i;
    return text.mid(nameStart, i - nameStart).toLower();
}

QHash<QString, QString> attributes(const QString& openTag)
{
    // Each match needs whitespace before the name, so the tag name is never taken as an attribute.
    // A name without "=" maps to an empty value, surrounding quotes are stripped, names are
    // lower-cased and a repeated name keeps its last value.
    static const QRegularExpression re(
        QStringLiteral(R"re(\s([A-Za-z_:][-A-Za-z0-9_:.]*)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?)re"));
    QHash<QString, QString> result;
    auto it = re.globalMatch(openTag);
    while (it.hasNext()) {
        const auto m = it.next();
        QString value = m.captured(2);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        result.insert(m.captured(1).toLower(), value);
    }
    return result;
}

// Every element of the text, in document order, with its extent.
QList<Element> elements(const QString& html)
{
    // Tags are found in the masked text, so tags inside comments are never seen, while openTag is
    // cut from the original html at the same positions.
    const QString text = masked(html);
    QList<Element> result;
    QList<int> stack;   // indexes into result of elements still open
    int pos = text.indexOf(QLatin1Char('<'));
    while (pos >= 0) {
        const int end = tagEnd(text, pos);
        if (end < 0)
            break;
        bool closing = false;
        const QString name = tagName(text, pos, &closing);
        if (name.isEmpty() || text.at(pos + 1) == QLatin1Char('!') || text.at(pos + 1) == QLatin1Char('?')) {
            pos = text.indexOf(QLatin1Char('<'), end);
            continue;
        }
        // A closing tag with no open element of its name is ignored.
        if (closing) {
            // Close the innermost open element of this name (and anything left open inside it).
            for (int s = stack.size() - 1; s >= 0; --s) {
                Element& open = result[stack.at(s)];
                if (open.tag == name) {
                    open.contentEnd = pos;
                    open.end = end;
                    // Elements opened inside it and still open leave the stack with end -1 and are
                    // dropped below: in "<div><p>x</div>" the p is lost and the div spans the
                    // whole text.
                    stack.resize(s);
                    break;
                }
            }
        } else {
            Element element;
            element.tag = name;
            element.start = pos;
            element.openTag = html.mid(pos, end - pos);
            element.contentStart = end;
            element.contentEnd = -1;
            element.end = -1;
            // A trailing "/>" closes any element, not only a void one, leaving it with empty
            // content.
            const bool selfClosing = element.openTag.endsWith(QLatin1String("/>"));
            if (voidTags().contains(name) || selfClosing) {
                element.contentEnd = end;
                element.end = end;
                result.append(element);
            } else {
                result.append(element);
                stack.append(result.size() - 1);
            }
        }
        pos = text.indexOf(QLatin1Char('<'), end);
    }
    // Elements never closed are dropped: their extent is unknown.
    result.erase(std::remove_if(result.begin(), result.end(), [](const Element& e) { return e.end < 0; }),
                 result.end());
    std::sort(result.begin(), result.end(), [](const Element& a, const Element& b) { return a.start < b.start; });
    return result;
}

QList<Element> elementsWithId(const QString& html, const QString& id)
{
    QList<Element> found;
    for (const Element& e : elements(html))
        if (attributes(e.openTag).value(QStringLiteral("id")) == id)
            found.append(e);
    return found;
}

bool hidden(const QString& openTag)
{
    static const QRegularExpression re(QStringLiteral(R"(display\s*:\s*none)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(attributes(openTag).value(QStringLiteral("style"))).hasMatch();
}

} // namespace

QStringList TemplateFiller::ElementIds(const QString& html)
{
    QStringList ids;
    for (const Element& e : elements(html)) {
        const QString id = attributes(e.openTag).value(QStringLiteral("id"));
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

int TemplateFiller::FillById(QString& html, const QString& id, const QString& innerHtml)
{
    QList<Element> found = elementsWithId(html, id);
    int filled = 0;
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        // Void elements have no content to replace and are not counted.
        if (it->contentEnd == it->contentStart && voidTags().contains(it->tag))
            continue;
        html.replace(it->contentStart, it->contentEnd - it->contentStart, innerHtml);
        ++filled;
    }
    return filled;
}

QString TemplateFiller::InnerHtml(const QString& html, const QString& id)
{
    const QList<Element> found = elementsWithId(html, id);
    if (found.isEmpty())
        return QString();
    // With a duplicated id only the first element in document order is read.
    return html.mid(found.first().contentStart, found.first().contentEnd - found.first().contentStart);
}

QString TemplateFiller::Attribute(const QString& html, const QString& id, const QString& attribute)
{
    const QList<Element> found = elementsWithId(html, id);
    if (found.isEmpty())
        return QString();
    return attributes(found.first().openTag).value(attribute.toLower());
}

int TemplateFiller::RemoveById(QString& html, const QString& id)
{
    const QList<Element> found = elementsWithId(html, id);
    int removed = 0;
    // lastStart begins past the end so the first match handled is always removed; a later match
    // whose end runs past the start of one already removed overlaps it, its stored positions no
    // longer fit the text, and it is skipped.
    int lastStart = html.size() + 1;
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (it->end > lastStart)
            continue;   // inside an element already removed
        html.remove(it->start, it->end - it->start);
        lastStart = it->start;
        ++removed;
    }
    return removed;
}

int TemplateFiller::ShowById(QString& html, const QString& id)
{
    // The pattern also takes a following semicolon and blanks, so "display:none; color:red" leaves
    // "color:red".
    static const QRegularExpression re(QStringLiteral(R"(display\s*:\s*none\s*;?\s*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QList<Element> found = elementsWithId(html, id);
    int shown = 0;
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (!hidden(it->openTag))
            continue;
        QString openTag = it->openTag;
        openTag.replace(re, QString());
        // Only the opening tag is rewritten; its length changes, which is why matches are handled
        // from the last back.
        html.replace(it->start, it->openTag.size(), openTag);
        ++shown;
    }
    return shown;
}

int TemplateFiller::RemoveHidden(QString& html)
{
    int removed = 0;
    // Each removal moves every later position, so the text is parsed again after each one.
    // Removing the first hidden element in document order takes any hidden elements inside it too,
    // counted as one.
    for (;;) {
        const QList<Element> all = elements(html);
        auto it = std::find_if(all.cbegin(), all.cend(), [](const Element& e) { return hidden(e.openTag); });
        if (it == all.cend())
            return removed;
        html.remove(it->start, it->end - it->start);
        ++removed;
    }
}

QString TemplateFiller::ReplaceTokens(const QString& html, const QHash<QString, QString>& values)
{
    QString result = html;
    // Each value is escaped before "\n" becomes "<br>", so the break stays markup: "a<b\nc"
    // becomes "a&lt;b<br>c". Keys match with case.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        result.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'),
                       it.value().toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
    return result;
}

QList<TemplateFiller::PositionedBox> TemplateFiller::PositionedBoxes(const QString& html)
{
    QList<PositionedBox> boxes;
    for (const Element& e : elements(html)) {
        const QHash<QString, QString> attrs = attributes(e.openTag);
        // Only data-top makes an element positioned; any other missing data-* value reads as ""
        // and so as 0 points.
        if (!attrs.contains(QStringLiteral("data-top")))
            continue;
        PositionedBox box;
        box.id = attrs.value(QStringLiteral("id"));
        box.className = attrs.value(QStringLiteral("class"));
        box.rect = QRectF(LengthInPoints(attrs.value(QStringLiteral("data-left"))),
                          LengthInPoints(attrs.value(QStringLiteral("data-top"))),
                          LengthInPoints(attrs.value(QStringLiteral("data-width"))),
                          LengthInPoints(attrs.value(QStringLiteral("data-height"))));
        box.paddingLeft = LengthInPoints(attrs.value(QStringLiteral("data-padding-left")));
        box.paddingRight = LengthInPoints(attrs.value(QStringLiteral("data-padding-right")));
        box.innerHtml = html.mid(e.contentStart, e.contentEnd - e.contentStart);
        boxes.append(box);
    }
    return boxes;
}

qreal TemplateFiller::LengthInPoints(const QString& length)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([0-9]*\.?[0-9]+)\s*(pt|cm|mm|in|px)?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Anything the pattern rejects, such as "-5pt", "5." or "auto", gives 0. Examples: "2.54cm"
    // gives 72, "12px" gives 9, "10" gives 10.
    const auto m = re.match(length);
    if (!m.hasMatch())
        return 0;
    const qreal value = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    if (unit == QLatin1String("cm"))
        return value * 72.0 / 2.54;
    if (unit == QLatin1String("mm"))
        return value * 72.0 / 25.4;
    if (unit == QLatin1String("in"))
        return value * 72.0;
    // 72 points per inch over 96 pixels per inch give 0.75 points per pixel.
    if (unit == QLatin1String("px"))
        return value * 0.75;
    return value;
}
