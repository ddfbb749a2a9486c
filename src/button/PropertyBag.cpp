/*
 * Keeps a control's properties in a map. Writing a value equal to a valid default removes the key,
 * so no earlier value lingers and reading returns the caller's default.
 */
#include "PropertyBag.h"

PropertyBag::PropertyBag(QVariantMap values)
    : m_values(std::move(values))
{
}

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const
{
    return m_values.value(key, defaultValue);
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value,
                                const QVariant& defaultValue)
{
    if (defaultValue.isValid() && value == defaultValue)
        m_values.remove(key);
    else
        m_values.insert(key, value);
}
