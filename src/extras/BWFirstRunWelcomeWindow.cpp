#include "BWFirstRunWelcomeWindow.h"

#include "Logging.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

BWFirstRunWelcomeWindow::BWFirstRunWelcomeWindow(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Welcome"));
    setFixedSize(800, 480);

    auto *title = new QLabel(tr("Welcome to Tessaly"), this);
    QFont f = title->font();
    f.setPointSize(18);
    title->setFont(f);

    m_showAtStart = new QCheckBox(tr("Show this window when Tessaly opens"), this);
    const QSettings settings;
    m_showAtStart->setChecked(
        settings.value(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("1")).toInt() == 1);
    connect(m_showAtStart, &QCheckBox::toggled, this, &BWFirstRunWelcomeWindow::showAtStartToggled);

    auto *close = new QPushButton(tr("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_showAtStart);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

BWFirstRunWelcomeWindow::~BWFirstRunWelcomeWindow() = default;

void BWFirstRunWelcomeWindow::showAtStartToggled(bool checked)
{
    QSettings settings;
    settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"),
                      checked ? QStringLiteral("1") : QStringLiteral("0"));
}
