/*
 * Builds the standard record window: a header, a body column that takes all spare height, and a
 * button strip whose left and right groups are held apart by a stretch. Grids added to the body
 * are kept in order so that closing commits each one before ConfirmClose is asked. Panels are kept
 * so that a resize re-centres the visible ones. Button handlers and grid commits run through
 * guarded, which passes the step to Guarded::Run with the window title and the critical message
 * style, and returns its result.
 */
#include "controls/widgets/RecordScreen.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/ScreenKit.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/Guarded.h"
#include "platform/Prompt.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes the screen a top-level window even when it is given a parent.
RecordScreen::RecordScreen(const QString& name, const QString& title, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(name);
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Header = new aFormHeader(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setCaption(title);
    outer->addWidget(Header);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    // A stretch of 1 gives the body every spare pixel of height, so the header and the strip keep
    // their size hints.
    outer->addLayout(m_body, 1);

    Buttons = new QWidget(this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    auto* strip = new QVBoxLayout(Buttons);
    strip->setContentsMargins(8, 6, 8, 8);
    strip->setSpacing(6);
    fra3D = new QFrame(Buttons);
    fra3D->setObjectName(QStringLiteral("fra3D"));
    fra3D->setFrameShape(QFrame::HLine);
    fra3D->setFrameShadow(QFrame::Sunken);
    strip->addWidget(fra3D);
    auto* row = new QHBoxLayout;
    m_left = new QHBoxLayout;
    m_right = new QHBoxLayout;
    row->addLayout(m_left);
    // The stretch between the two groups pushes the right-hand buttons to the strip's right edge.
    row->addStretch();
    row->addLayout(m_right);
    strip->addLayout(row);
    outer->addWidget(Buttons);
}

DataFlexGrid* RecordScreen::addGrid(const QString& name)
{
    auto* grid = new DataFlexGrid(this);
    grid->setObjectName(name);
    auto* margins = new QVBoxLayout;
    // Only the first grid gets a top margin of 8, so a later grid sits directly under the one
    // before it. Each grid's layout gets stretch 1, so two grids split the body's height evenly.
    margins->setContentsMargins(8, m_grids.isEmpty() ? 8 : 0, 8, 0);
    margins->addWidget(grid);
    m_body->addLayout(margins, 1);
    m_grids << grid;
    return grid;
}

QWidget* RecordScreen::addBody(QWidget* content, int stretch)
{
    content->setParent(this);
    m_body->addWidget(content, stretch);
    return content;
}

QPushButton* RecordScreen::placeButton(QPushButton* button, bool right)
{
    placeWidget(button, right);
    return button;
}

void RecordScreen::placeWidget(QWidget* widget, bool right)
{
    widget->setParent(Buttons);
    (right ? m_right : m_left)->addWidget(widget);
}

QPushButton* RecordScreen::addButton(const QString& name, const QString& caption, const std::function<void()>& onClick,
                                     bool right)
{
    QPushButton* b = placeButton(Kit::button(Buttons, name, caption), right);
    // onClick is captured by value, and the click runs it through guarded with no extra text.
    connect(b, &QPushButton::clicked, this, [this, onClick] { guarded(onClick); });
    return b;
}

QFrame* RecordScreen::addPanel(const QString& name)
{
    QFrame* p = Kit::panel(this, name);
    m_panels << p;
    return p;
}

void RecordScreen::showPanel(QFrame* panel)
{
    // The width keeps the larger of the current width and the hint, so a panel widened earlier is
    // not shrunk. The height always follows the hint.
    panel->resize(qMax(panel->width(), panel->sizeHint().width()), panel->sizeHint().height());
    centre(panel);
    panel->show();
    panel->raise();
}

void RecordScreen::centre(QWidget* panel)
{
    const QRect inner = contentsRect();
    // The panel is a child of the screen, so it is centred in the contents rectangle's size. For
    // example, a 600x400 area and a 200x100 panel place the panel at (200, 150).
    panel->move((inner.width() - panel->width()) / 2, (inner.height() - panel->height()) / 2);
}

bool RecordScreen::guarded(const std::function<void()>& step, const QString& what)
{
    return Guarded::Run(windowTitle(), step, what, MsgBox::Critical);
}

bool RecordScreen::CommitGrids()
{
    for (DataFlexGrid* grid : m_grids) {
        bool saved = false;
        // The commits stop at the first grid that fails inside guarded or returns false, and the
        // grids after it are not committed.
        if (!guarded([&] { saved = grid->Commit(); }) || !saved) return false;
    }
    return true;
}

void RecordScreen::closeEvent(QCloseEvent* event)
{
    // The grids are committed before ConfirmClose is asked, and ConfirmClose is never called when
    // a commit fails.
    if (!CommitGrids() || !ConfirmClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void RecordScreen::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes the window. Esc with any modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden panels are skipped, because showPanel centres a panel when it is shown.
    for (QFrame* p : m_panels)
        if (p->isVisible()) centre(p);
}
