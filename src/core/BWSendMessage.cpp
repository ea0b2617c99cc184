/*
 * Collects subject, body, recipients and attachment paths, and hands them to the desktop's mail
 * program as one mailto URL. The setters only store; mailtoUrl encodes everything anew on each
 * call, and send opens the result.
 */
#include "BWSendMessage.h"

#include "Logging.h"

#include <QDesktopServices>

namespace {

// Characters an address keeps as they are: "@" and the delimiters RFC 6068
// allows in its to-part. "," (the separator), ";", "&", "=", "?", "%" and
// everything outside ASCII are percent-encoded from UTF-8.
const QByteArray kAddressKeeps = QByteArrayLiteral("@!$'()*+:");

QByteArray encodedValue(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// Mail bodies break lines with CR LF (RFC 6068, section 5).
QString withMailLineBreaks(QString text)
{
    // Pairs are reduced to LF first; otherwise one CR LF would count as two breaks and come out
    // doubled.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

BWSendMessage::BWSendMessage(QObject *parent)
    : QObject(parent)
{
}

BWSendMessage::~BWSendMessage() = default;

void BWSendMessage::setSubject(const QString &subject)
{
    m_subject = subject;
}

void BWSendMessage::setBody(const QString &body)
{
    m_body = body;
}

void BWSendMessage::addRecipient(const QString &address)
{
    // Addresses differing only in case count as one, and the first spelling stays. Paths below are
    // compared exactly.
    if (!m_recipients.contains(address, Qt::CaseInsensitive))
        m_recipients.append(address);
}

void BWSendMessage::addAttachment(const QString &path)
{
    if (!m_attachments.contains(path, Qt::CaseSensitive))
        m_attachments.append(path);
}

QUrl BWSendMessage::mailtoUrl() const
{
    QByteArray text = QByteArrayLiteral("mailto:");
    for (int i = 0; i < m_recipients.size(); ++i) {
        if (i > 0)
            text += ',';
        text += QUrl::toPercentEncoding(m_recipients.at(i), kAddressKeeps);
    }
    // Written even when the subject is empty, so that each later field can start with "&".
    text += QByteArrayLiteral("?subject=") + encodedValue(m_subject);
    if (!m_body.isEmpty())
        text += QByteArrayLiteral("&body=") + encodedValue(withMailLineBreaks(m_body));
    for (const QString &path : m_attachments)
        text += QByteArrayLiteral("&attachment=") + encodedValue(path);
    // The parts are already percent-encoded, so the text is parsed strictly and not repaired.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool BWSendMessage::send() const
{
    qCDebug(lcExtras) << "bool BWSendMessage::send()";
    // True means that a handler was started, not that a mail was sent.
    const bool opened = QDesktopServices::openUrl(mailtoUrl());
    if (!opened)
        qCWarning(lcExtras) << "no mail program could be started";
    return opened;
}
