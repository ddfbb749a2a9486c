/*
 * Builds the two shared blocks of the document screens. DocumentHeader makes its controls in the
 * constructor but places nothing until arrange runs; arrange gives the block its grid layout and
 * tab order, so the screen must make its extra widgets first. DocumentLines is not a widget
 * itself: it creates the grid and the button strip as children of the given parent and leaves
 * placing them to the screen.
 */
#include "controls/widgets/DocumentBlocks.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"
#include "controls/widgets/ScreenKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

DocumentHeader::DocumentHeader(QWidget* parent, const QString& numberCaption, const QString& dateCaption,
                               std::function<void()> clientDropDown)
    : QWidget(parent), m_dateCaption(dateCaption)
{
    setObjectName(QStringLiteral("HeaderBlock"));
    txtNumber = Kit::box(this, QStringLiteral("txtNumber"));
    txtNumber->setReadOnly(true);
    txtNumber->setMaximumWidth(110);
    txtDate = Kit::box(this, QStringLiteral("txtDate"));
    txtDate->setMaxLength(10);
    txtDate->setMaximumWidth(96);
    cboDate = Kit::dateDropDown(this);
    cboClient = DropDownCombo::typedNameBox(this, QStringLiteral("cboClient"), std::move(clientDropDown));
    cboClient->setMinimumWidth(260);
    // The code box is never shown, but arrange still puts it at the end of the client row, so it
    // carries the client's code beside the name.
    txtClient = Kit::box(this, QStringLiteral("txtClient"));
    txtClient->setAccessibleName(QStringLiteral("Client code"));
    txtClient->hide();
    lblNumber = Kit::label(this, numberCaption);
    lblClient = Kit::label(this, QStringLiteral("Client Name"));
}

void DocumentHeader::arrange(const QList<QWidget*>& besideNumber, const QList<QWidget*>& besideClient, int rowSpacing)
{
    auto* header = new QGridLayout(this);
    header->setContentsMargins(0, 0, 0, 0);
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(rowSpacing);
    header->addWidget(lblNumber, 0, 0);
    // Column 1 of the first row holds the number box and then the screen's extras in the order
    // given.
    header->addLayout(Kit::row(QList<QWidget*>{txtNumber} + besideNumber, true), 0, 1);
    // The date caption is made here rather than in the constructor and is kept in no member, so
    // the screen cannot reach it.
    header->addWidget(Kit::label(this, m_dateCaption), 1, 0);
    auto* dateRow = new QHBoxLayout;
    // With no spacing, the calendar button sits right against the date box, and the stretch keeps
    // the pair at the left.
    dateRow->setSpacing(0);
    dateRow->addWidget(txtDate);
    dateRow->addWidget(cboDate);
    dateRow->addStretch();
    header->addLayout(dateRow, 1, 1);
    header->addWidget(lblClient, 2, 0);
    header->addLayout(Kit::row(QList<QWidget*>{cboClient} + besideClient + QList<QWidget*>{txtClient}, true), 2, 1);
    // Only the control column takes spare width; the caption column stays as wide as its widest
    // label.
    header->setColumnStretch(1, 1);

    // The focus moves down the rows and along each, whenever the screen made its extras.
    const QList<QWidget*> order = QList<QWidget*>{txtNumber} + besideNumber + QList<QWidget*>{txtDate, cboDate, cboClient}
                                  + besideClient + QList<QWidget*>{txtClient};
    // Each widget is chained to the one before it. For the order {txtNumber, X, txtDate}, Tab goes
    // from txtNumber to X and then to txtDate. The list always holds at least four widgets.
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

DocumentLines::DocumentLines(QWidget* parent, const QString& deleteCaption, const QList<Button>& before,
                             const QList<Button>& after)
{
    dgLines = new DataFlexGrid(parent);
    dgLines->setObjectName(QStringLiteral("dgLines"));
    dgLines->setHeadLines(2);

    SubButtons = new QWidget(parent);
    SubButtons->setObjectName(QStringLiteral("SubButtons"));
    auto* strip = new QHBoxLayout(SubButtons);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(6);
    // Each button is made in the strip and appended to it, so the strip reads left to right in
    // call order: before, Add line, delete, after.
    auto add = [this, strip](const char* name, const QString& caption) {
        QPushButton* b = Kit::button(SubButtons, QString::fromLatin1(name), caption);
        strip->addWidget(b);
        return b;
    };
    // Names are read as Latin-1, matching the lookup in button(), while captions are read as
    // UTF-8.
    for (const Button& b : before) add(b.name, QString::fromUtf8(b.caption));
    cmdAddLine = add("cmdAddLine", QStringLiteral("&Add line"));
    dgLines->AddRowByButton(cmdAddLine);
    cmdDeleteLine = add("cmdDeleteLine", deleteCaption);
    for (const Button& b : after) add(b.name, QString::fromUtf8(b.caption));
}

QPushButton* DocumentLines::button(const char* name) const
{
    // The search covers only the strip's direct children, which are the buttons made here. An
    // unknown name gives null.
    return SubButtons->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}
