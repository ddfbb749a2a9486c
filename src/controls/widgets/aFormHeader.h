#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The title band across the top of a window: a large caption on a coloured band with a thin
// line beneath. Its font is its own (the font settings leave window headers alone).
class aFormHeader : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
    explicit aFormHeader(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    QColor BandColor() const { return m_band; }
    void setBandColor(const QColor& colour);
    QColor CaptionColor() const { return m_text; }
    void setCaptionColor(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    QString m_caption;
    QColor m_band;
    QColor m_text;
    QColor m_edge;
};
