/*
 * Browses for DNS-SD services of one type through Avahi and hands out the current list. A running
 * client starts the browser, whose replies update the records and the places each was seen;
 * changed then queues a single emission. Failures at each stage go through fail.
 */
#include "TLBonjourBrowser.h"

#include "AvahiQtPoll.h"
#include "Logging.h"

#include <QTimer>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

TLBonjourBrowser::TLBonjourBrowser(QObject *parent)
    : QObject(parent)
{
}

TLBonjourBrowser::~TLBonjourBrowser()
{
    // Freed in the body, while the m_poll member the client works on still exists.
    if (m_client)
        avahi_client_free(m_client); // frees the browser too
}

void TLBonjourBrowser::browseServiceType(const QString &serviceType)
{
    // Freeing the client frees its browser, so both pointers are reset; a stale m_browser would
    // make startBrowser return without browsing for the new type.
    if (m_client) {
        avahi_client_free(m_client);
        m_client = nullptr;
        m_browser = nullptr;
    }
    // The services of an earlier browse are no longer watched: a new browse
    // lists only what it sees itself.
    if (!m_records.isEmpty())
        changed();
    // The emission queued above reads the list when it runs, so it sends the cleared one, not the
    // old services.
    m_records.clear();
    m_instances.clear();
    m_type = serviceType.toUtf8();
    if (!m_poll)
        m_poll = std::make_unique<AvahiQtPoll>();
    int avahiError = 0;
    m_client = avahi_client_new(m_poll->poll(), AvahiClientFlags(0),
                                [](AvahiClient *c, AvahiClientState s, void *self) { clientChanged(c, s, self); },
                                this, &avahiError);
    if (!m_client)
        fail(avahiError);
}

// Avahi can call this before avahi_client_new returns, when m_client is not yet set; hence the
// client passed in is used throughout.
void TLBonjourBrowser::clientChanged(AvahiClient *client, int state, void *self)
{
    auto *me = static_cast<TLBonjourBrowser *>(self);
    if (state == AVAHI_CLIENT_S_RUNNING)
        me->startBrowser(client);
    else if (state == AVAHI_CLIENT_FAILURE)
        me->fail(avahi_client_errno(client));
}

void TLBonjourBrowser::startBrowser(AvahiClient *client)
{
    // The client can report running more than once; the existing browser is kept.
    if (m_browser)
        return;
    m_browser = avahi_service_browser_new(
        client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, m_type.constData(), nullptr, AvahiLookupFlags(0),
        [](AvahiServiceBrowser *b, AvahiIfIndex i, AvahiProtocol p, AvahiBrowserEvent e, const char *name,
           const char *type, const char *domain, AvahiLookupResultFlags, void *self) {
            browseReply(b, i, p, e, name, type, domain, self);
        },
        this);
    if (!m_browser)
        fail(avahi_client_errno(client));
}

void TLBonjourBrowser::browseReply(AvahiServiceBrowser *browser, int interface, int protocol, int event,
                                   const char *name, const char *type, const char *domain, void *self)
{
    auto *me = static_cast<TLBonjourBrowser *>(self);
    if (event == AVAHI_BROWSER_FAILURE) {
        me->fail(avahi_client_errno(avahi_service_browser_get_client(browser)));
        return;
    }
    // The remaining events mark progress and carry no service.
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    const TLBonjourRecord record(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain));
    const QString key = record.serviceName + QLatin1Char('\n') + record.registeredType + QLatin1Char('\n')
        + record.replyDomain;
    QList<QPair<int, int>> &seenOn = me->m_instances[key];
    // One service is reported per interface and protocol. Seen over IPv4 and IPv6 it has two
    // places but one record, which goes only when both are removed.
    const QPair<int, int> where(interface, protocol);
    if (event == AVAHI_BROWSER_NEW) {
        if (!seenOn.contains(where))
            seenOn.append(where);
        if (!me->m_records.contains(record))
            me->m_records.append(record);
    } else {
        seenOn.removeAll(where);
        if (seenOn.isEmpty()) {
            // This ends the life of the entry seenOn refers to, so it must not be used afterwards.
            me->m_instances.remove(key);
            me->m_records.removeAll(record);
        }
    }
    me->changed();
}

void TLBonjourBrowser::changed()
{
    // The replies of one batch arrive in one pass of the event loop; the
    // list goes out once after them.
    if (m_emitPending)
        return;
    m_emitPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before emitting, so that a change made while receivers run queues another
        // emission.
        m_emitPending = false;
        Q_EMIT currentBonjourRecordsChanged(m_records);
    });
}

void TLBonjourBrowser::fail(int avahiError)
{
    qCDebug(lcSync) << "DNS-SD browsing failed:" << avahi_strerror(avahiError);
    Q_EMIT error(DnsSdError::fromAvahi(avahiError));
}
