#pragma once

#include "ButtonExport.h"

#include <QVariantMap>

// The saved properties of a control, by key. A value equal to its default is not written, and
// reading a missing key gives the default, so a bag holds only what differs.
class BUTTON_EXPORT PropertyBag
{
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values);

    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // With an invalid default the value is always written.
    void WriteProperty(const QString& key, const QVariant& value,
                       const QVariant& defaultValue = QVariant());

    const QVariantMap& values() const { return m_values; }
    bool contains(const QString& key) const { return m_values.contains(key); }

private:
    QVariantMap m_values;
};
