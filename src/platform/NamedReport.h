#pragma once

#include "platform/ReportParameters.h"

#include <QString>
#include <QVariant>
#include <functional>

// A report or chart opened by name: the caller sets its named parameters and shows it. What
// showing does is the engine's: it hands the document a handler when it opens it.
template <class Self>
class NamedReport {
public:
    using Handler = std::function<void(Self&)>;

    explicit NamedReport(const QString& name, Handler showHandler = {}) : m_name(name), m_show(std::move(showHandler)) {}
    virtual ~NamedReport() = default;

    QString name() const { return m_name; }

    // Names are compared without regard to case.
    void SetParameter(const QString& name, const QVariant& value) { m_parameters.set(name, value); }
    QVariant parameter(const QString& name) const { return m_parameters.value(name); }
    const ReportParameters& parameters() const { return m_parameters; }

    // Produces and shows the document.
    void ShowDocument()
    {
        if (m_show) m_show(static_cast<Self&>(*this));
    }

private:
    QString m_name;
    Handler m_show;
    ReportParameters m_parameters;
};
