/*
 * Shows a progress window that implements IProgress. setProgress clamps the fraction times the
 * bar's maximum, keeps that exact value as a property on the bar, and shows its rounded whole
 * number on the bar and in the percent label. Every write runs pending events. setProgressAndShow
 * also shows the window, but never again once closeEvent has recorded a close.
 */
#include "frmProgress.h"

#include "platform/Vb.h"
#include "platform/widgets/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The bar holds its value as a whole number; the exact single-precision value rides with it.
const char* const kExactValue = "exactValue";
} // namespace

frmProgress::frmProgress(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Progress"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    WindowRegistry::instance().add(this, QStringLiteral("frmProgress"));

    m_info = new QLabel(QStringLiteral("Progress"), this);
    m_info->setObjectName("InfoLabel");
    m_info->setWordWrap(true);
    m_info->setMinimumHeight(m_info->fontMetrics().height() * 2);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_box = new QFrame(this);
    m_box->setObjectName("Box");
    m_box->setFrameShape(QFrame::StyledPanel);
    m_box->setFrameShadow(QFrame::Sunken);
    m_bar = new QProgressBar(m_box);
    m_bar->setObjectName("ProgressObj");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setProperty(kExactValue, 0.0f);
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    boxLayout->addWidget(m_bar);

    m_percent = new QLabel(QStringLiteral("100%"), this);
    m_percent->setObjectName("ProgressLabel");
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the longest text the label can show, "100%".
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_box, 1);
    row->addWidget(m_percent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(8);
    layout->addWidget(m_info);
    layout->addLayout(row);

    setFixedSize(400, sizeHint().height());
}

double frmProgress::Progress() const
{
    // Returns the exact stored value over the maximum, so 42.5 gives 0.425 rather than the bar's
    // rounded 42.
    return m_bar->property(kExactValue).toFloat() / m_bar->maximum();
}

void frmProgress::setProgress(double fraction)
{
    // The bar's value is a single-precision number between its minimum and maximum.
    float value = static_cast<float>(fraction * m_bar->maximum());
    // Example: 0.425 gives 42.5, shown as 42 by half-to-even rounding; -0.1 is clamped to 0 and
    // 1.3 to 100.
    value = qBound(static_cast<float>(m_bar->minimum()), value, static_cast<float>(m_bar->maximum()));
    m_bar->setProperty(kExactValue, value);
    m_bar->setValue(static_cast<int>(vb::RoundHalfEven(value)));
    m_percent->setText(QString::number(vb::RoundHalfEven(value)) + "%");
    // Pending events run here, so the new value is painted even while the caller keeps the event
    // loop busy.
    QCoreApplication::processEvents();
}

QString frmProgress::Label() const { return m_info->text(); }

void frmProgress::setLabel(const QString& text)
{
    m_info->setText(text);
    QCoreApplication::processEvents();
}

void frmProgress::setProgressAndShow(double fraction)
{
    setProgress(fraction);
    // A closed window is never shown again, even for values above 0.
    if (fraction > 0 && !m_unloaded) {
        show();
        raise();
    }
}

void frmProgress::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The window is marked only when the close is accepted; an ignored close leaves it usable.
    if (event->isAccepted()) m_unloaded = true;
}
