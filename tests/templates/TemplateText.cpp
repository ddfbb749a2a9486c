/*
 * Shared helpers for the template tests: loading a template's HTML from the resource library,
 * turning HTML into the lines Qt's rich text engine would show, checking that captions appear in
 * order, and reading the page title. renderedLines produces trimmed lines, and containsInOrder
 * matches captions against them as whole lines.
 */
#include "TemplateText.h"

#include "ResourceUtil.h"

#include <QRegularExpression>
#include <QTextDocument>

QString templateHtml(const QString& name)
{
    ResourceUtil util;
    const QByteArray bytes = ResourceUtil::Load(util.ResourceURI(RT_HTML, name).toString());
    return QString::fromUtf8(bytes);
}

QStringList renderedLines(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QString text = doc.toPlainText();
    // QTextDocument marks line breaks inside a paragraph with U+2028, so they become newlines here
    // and each such break starts its own line.
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.simplified();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

bool containsInOrder(const QStringList& lines, const QStringList& expected, QString* missing)
{
    int from = 0;
    for (const QString& caption : expected) {
        // Each caption must equal a whole line, searched from just after the previous match, so a
        // caption listed twice must appear twice.
        const int at = lines.indexOf(caption, from);
        if (at < 0) {
            if (missing)
                *missing = caption;
            return false;
        }
        from = at + 1;
    }
    return true;
}

QString pageTitle(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("<title>(.*)</title>"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The dot does not match newlines here, so the title must sit on one line; when no title
    // matches, captured(1) is empty.
    return re.match(html).captured(1);
}
