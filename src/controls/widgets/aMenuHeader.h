#pragma once

#include "controls/widgets/aFormHeader.h"

// The main menu's title band: the window header in the menu's colours, taller, with an
// optional second line under the caption.
class aMenuHeader : public aFormHeader {
    Q_OBJECT
    Q_PROPERTY(QString SubCaption READ SubCaption WRITE setSubCaption)
public:
    explicit aMenuHeader(QWidget* parent = nullptr);

    QString SubCaption() const { return m_subCaption; }
    void setSubCaption(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subCaption;
};
