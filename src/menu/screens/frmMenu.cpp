#include "frmMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmMenu::frmMenu(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmMenu");
    setWindowTitle("Quorvel Menu");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_header = new QLabel("Main Menu", central);
    m_header->setObjectName("Header");
    QFont f = m_header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    m_header->setFont(f);
    layout->addWidget(m_header);
    layout->addStretch(1);
    setCentralWidget(central);
    resize(640, 480);
}

void frmMenu::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Every other window goes with the menu.
    QTimer::singleShot(0, qApp, [] { QApplication::closeAllWindows(); });
}
