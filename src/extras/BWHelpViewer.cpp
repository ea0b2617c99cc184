#include "BWHelpViewer.h"

#include "AppGlobals.h"
#include "Logging.h"
#include "WindowCloseKeys.h"

#include <QBoxLayout>
#include <QUrl>
#include <QWebEngineView>

BWHelpViewer::BWHelpViewer(QWidget *parent)
    : QWidget(parent)
{
    m_webView = new QWebEngineView(this);
    connect(m_webView, &QWebEngineView::loadFinished, this, &BWHelpViewer::loadFinished);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    // A window of its own: the main window's Close Window does not reach it.
    WindowCloseKeys::install(this);
}

BWHelpViewer::~BWHelpViewer() = default;

QUrl BWHelpViewer::helpPageUrl(const QString &fileName)
{
    return QUrl::fromLocalFile(appDirPath() + QStringLiteral("/QML/Help/") + fileName);
}

void BWHelpViewer::showHelp(const QString &fileName)
{
    qCDebug(lcExtras) << "void BWHelpViewer::showHelp(QString fileName)" << fileName;
    m_webView->load(helpPageUrl(fileName));
}

// Every finished load, also of a page reached by a link, brings the window
// back to its size; a page that failed to load opens the window all the same.
void BWHelpViewer::loadFinished(bool ok)
{
    qCDebug(lcExtras) << "void BWHelpViewer::loadFinished(bool ok)" << ok;
    resize(500, 480);
    show();
    m_webView->repaint();
}
