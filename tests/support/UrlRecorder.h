#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches what the program hands to the desktop services (browser, mail,
// files) while it lives, instead of opening it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList &schemes = { QStringLiteral("http"), QStringLiteral("https"),
                                                        QStringLiteral("file"), QStringLiteral("mailto") });
    ~UrlRecorder() override;

    QList<QUrl> urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

public Q_SLOTS:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_urls;
};
