#include "ImportProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

// How long the window may take to appear, and how often the bar is painted.
constexpr int kShowWaitMs = 500;
constexpr int kPaintEveryMs = 50;

} // namespace

ImportProgress::ImportProgress(const QString &label, QObject *parent)
    : QObject(parent)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_window = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("importProgress"));
    m_window->setWindowTitle(tr("Import"));
    m_window->setWindowModality(Qt::ApplicationModal);
    m_label = new QLabel(label, m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setMinimumWidth(320);
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
}

ImportProgress::~ImportProgress()
{
    delete m_window;
    QGuiApplication::restoreOverrideCursor();
}

void ImportProgress::showWindow()
{
    m_window->show();
    // Nothing of the import is written yet: let the window system show the
    // window, with no input, network or timers let through meanwhile.
    QElapsedTimer waited;
    waited.start();
    while (m_window && !(m_window->windowHandle() && m_window->windowHandle()->isExposed())
           && waited.elapsed() < kShowWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                        | QEventLoop::X11ExcludeTimers);
    }
}

void ImportProgress::setProgress(int done, int total)
{
    if (!m_window)
        return;
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qBound(0, done, qMax(total, 1)));
    if (!m_window->isVisible()) {
        showWindow();
        m_sincePaint.start();
        return;
    }
    if (m_sincePaint.elapsed() < kPaintEveryMs && done < total)
        return;
    // Painted at once, without the event loop.
    m_window->repaint();
    m_sincePaint.restart();
}
