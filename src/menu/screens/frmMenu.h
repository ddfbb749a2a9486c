#pragma once

#include <QMainWindow>

class QLabel;

// The program's main window. Closing it closes every window of the program.
class frmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMenu(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_header = nullptr;
};
