#include "MainWindow.h"

#include "Logging.h"

#include <QLabel>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tessaly"));
    setObjectName(QStringLiteral("MainWindow"));
    auto *placeholder = new QLabel(tr("Tessaly"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;

void MainWindow::show()
{
    qCDebug(lcMainWindow) << "void MainWindow::show()";
    QMainWindow::show();
}
