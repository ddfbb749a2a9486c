#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DataFlexGrid;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The header block of a document screen (an invoice, a quotation, a purchase order): the
// document's number, its date with the calendar drop-down and the client's name, each on a row
// with its caption on the left. The client's code stays in the hidden txtClient beside the name.
// The screen makes the boxes and buttons of its own as children of the block, then places them
// with arrange: beside the number, and beside the client's name.
class DocumentHeader : public QWidget {
public:
    // clientDropDown runs each time the name box drops its list down (the screen refills it).
    DocumentHeader(QWidget* parent, const QString& numberCaption, const QString& dateCaption,
                   std::function<void()> clientDropDown);

    // Lays the rows out, rowSpacing apart (the spacing of the screen's blocks below, so the rows
    // stand as those do); the extras in the order given, and Tab reaches the controls in the
    // order they are shown.
    void arrange(const QList<QWidget*>& besideNumber, const QList<QWidget*>& besideClient, int rowSpacing);

    QLabel* lblNumber = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cboDate = nullptr;
    QLabel* lblClient = nullptr;
    QComboBox* cboClient = nullptr;
    QLineEdit* txtClient = nullptr;

private:
    QString m_dateCaption;
};

// The lines block of a document screen: the line grid "dgLines" (two heading lines, so the
// narrow tax columns show their captions whole) and the strip "SubButtons" of the line buttons,
// "&Add line" and the delete button with the screen's own buttons before and after them. The
// screen places the grid and the strip and wires them.
class DocumentLines {
public:
    struct Button {
        const char* name;
        const char* caption;
    };
    DocumentLines(QWidget* parent, const QString& deleteCaption, const QList<Button>& before = {},
                  const QList<Button>& after = {});

    // The strip's button of this objectName, or null.
    QPushButton* button(const char* name) const;

    DataFlexGrid* dgLines = nullptr;
    QWidget* SubButtons = nullptr;
    QPushButton* cmdAddLine = nullptr;
    QPushButton* cmdDeleteLine = nullptr;
};
