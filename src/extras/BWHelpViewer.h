#pragma once

#include <QWidget>

class QWebEngineView;

// A small window showing one of the local help pages from "QML/Help"
// beside the executable. It opens once the page has loaded; Escape and
// Ctrl+W close (hide) it.
class BWHelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit BWHelpViewer(QWidget *parent = nullptr);
    ~BWHelpViewer() override;

    // Loads a page by file name; the window shows when the load ends.
    void showHelp(const QString &fileName);
    static QUrl helpPageUrl(const QString &fileName);

    QWebEngineView *webView() const { return m_webView; }

public Q_SLOTS:
    void loadFinished(bool ok);

private:
    QWebEngineView *m_webView = nullptr;
};
