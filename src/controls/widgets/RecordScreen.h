#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DataFlexGrid;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class aFormHeader;

// The standard record screen: the header ("Header") over the body (the grids, or a form) over
// the button strip ("Buttons", with its rule "fra3D"), laid out by Qt layouts so the body takes
// whatever room the window has. It owns what every record screen does the same way:
//   - closing saves every grid's pending edit first; a save that fails is shown and keeps the
//     window open, and a screen adds its own condition by overriding ConfirmClose;
//   - Esc closes the window as its close box does, once no control used the key (a grid's cell
//     being typed in or holding a text its field cannot take, or a new row, takes it first);
//   - a step run through guarded() that fails is shown in a message titled with the window's
//     title, never escaping into the event loop;
//   - panels laid over the window (a password or permissions panel) stay centred.
class RecordScreen : public QWidget {
    Q_OBJECT
public:
    // A window of that objectName, with title as its window title and header caption.
    RecordScreen(const QString& name, const QString& title, QWidget* parent = nullptr);

    aFormHeader* Header = nullptr;
    QWidget* Buttons = nullptr;
    QFrame* fra3D = nullptr;

    // A grid of that name in the body; the grids share the body's height.
    DataFlexGrid* addGrid(const QString& name);
    // Any other content of the body.
    QWidget* addBody(QWidget* content, int stretch = 1);
    // A button on the strip, left of the gap or right of it, running onClick guarded.
    QPushButton* addButton(const QString& name, const QString& caption, const std::function<void()>& onClick,
                           bool right = false);
    // Places an existing button on the strip.
    QPushButton* placeButton(QPushButton* button, bool right = false);
    // Places any other control on the strip (a record navigator, an owner-drawn button).
    void placeWidget(QWidget* widget, bool right = false);
    // A panel laid over the window, hidden until showPanel.
    QFrame* addPanel(const QString& name);
    void showPanel(QFrame* panel);

    // Saves every grid's pending edit; a failure is shown with the title and gives false.
    bool CommitGrids();
    // Runs step; a failure is shown in a critical message titled with the window title (after
    // what, when given). True when step succeeded.
    bool guarded(const std::function<void()>& step, const QString& what = QString());

protected:
    // What closing needs besides the grids' saves; false keeps the window open.
    virtual bool ConfirmClose() { return true; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centre(QWidget* panel);

    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_left = nullptr;
    QHBoxLayout* m_right = nullptr;
    QList<DataFlexGrid*> m_grids;
    QList<QFrame*> m_panels;
};
