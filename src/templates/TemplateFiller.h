#pragma once

#include "ResourceExport.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Works on the text of a report template before it is laid out: fills elements by id, replaces
// header tokens, and reads what Qt's rich text engine cannot show by itself (elements hidden
// with display:none, boxes placed at absolute positions). Text inside HTML comments is left
// alone: an id there is not an element.
class RESOURCE_EXPORT TemplateFiller
{
public:
    // A box the template places at a fixed position (data-left, data-top, data-width,
    // data-height, and data-padding-left / data-padding-right where the box is padded), in
    // points from the page's top left corner.
    struct PositionedBox {
        QString id;
        QString className;
        QRectF rect;
        qreal paddingLeft = 0;
        qreal paddingRight = 0;
        QString innerHtml;
    };

    // The ids of all elements, in document order (an id used twice is listed twice).
    static QStringList ElementIds(const QString& html);

    // Replaces the content of every element with this id; returns how many were filled.
    static int FillById(QString& html, const QString& id, const QString& innerHtml);

    // The content of the first element with this id (empty when there is none).
    static QString InnerHtml(const QString& html, const QString& id);

    // An attribute of the first element with this id.
    static QString Attribute(const QString& html, const QString& id, const QString& attribute);

    // Removes every element with this id, tags included; returns how many were removed.
    static int RemoveById(QString& html, const QString& id);

    // Removes display:none from the inline style of every element with this id.
    static int ShowById(QString& html, const QString& id);

    // Removes every element whose inline style hides it (display:none).
    static int RemoveHidden(QString& html);

    // Replaces "{Key}" by the value, as text (escaped for HTML, a line break starting a new
    // line), for every key of values.
    static QString ReplaceTokens(const QString& html, const QHash<QString, QString>& values);

    // The boxes placed at fixed positions, in document order.
    static QList<PositionedBox> PositionedBoxes(const QString& html);

    // A length such as "30pt", "5cm", "19mm", "1in" or "12px" (at 96 per inch) in points;
    // a bare number is taken as points.
    static qreal LengthInPoints(const QString& length);
};
