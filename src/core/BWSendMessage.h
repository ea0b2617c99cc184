#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Composes a mail for the user's own mail program: recipients, subject, body
// and attachment paths become one "mailto:" URL (RFC 6068), which send()
// hands to the desktop services. Callers build one on the spot and drop it.
class BWSendMessage : public QObject
{
    Q_OBJECT
public:
    explicit BWSendMessage(QObject *parent = nullptr);
    ~BWSendMessage() override;

    void setSubject(const QString &subject);
    void setBody(const QString &body);
    // Ignored when the list holds the address already, in any letter case.
    void addRecipient(const QString &address);
    // Ignored when the list holds exactly this path already.
    void addAttachment(const QString &path);

    QStringList recipients() const { return m_recipients; }
    QString subject() const { return m_subject; }
    QString body() const { return m_body; }
    QStringList attachments() const { return m_attachments; }

    // The URL send() opens; building it changes nothing.
    QUrl mailtoUrl() const;
    // Opens mailtoUrl() with the system's mail program; false when no mail
    // program could be started (the caller tells the user).
    bool send() const;

private:
    QStringList m_recipients;
    QString m_subject;
    QString m_body;
    QStringList m_attachments;
};
