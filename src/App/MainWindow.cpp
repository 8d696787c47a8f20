#include "App/MainWindow.h"

#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Brindlex"));
    resize(1200, 780);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_sidebar = new QListWidget(splitter);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setMinimumWidth(200);
    m_toolHost = new QStackedWidget(splitter);
    m_toolHost->setObjectName(QStringLiteral("toolHost"));
    m_toolHost->addWidget(new QWidget(m_toolHost));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 960});
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);
}

MainWindow::~MainWindow() = default;
