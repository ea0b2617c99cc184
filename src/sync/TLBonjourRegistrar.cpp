/*
 * Publishes one service through an Avahi client and its entry group, driven by the library's
 * call-backs. registerService() makes the client; once that runs, addService() fills the group and
 * commits it. groupChanged() then stores and emits the name that was established or, after a
 * collision, takes another name and adds the service again. The static call-backs get their
 * registrar back from the user-data pointer, and errors from Avahi leave through fail().
 */
#include "TLBonjourRegistrar.h"

#include "AvahiQtPoll.h"
#include "Logging.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

TLBonjourRegistrar::TLBonjourRegistrar(QObject *parent)
    : QObject(parent)
{
}

TLBonjourRegistrar::~TLBonjourRegistrar()
{
    // Freeing the client frees its entry group, which withdraws the service.
    if (m_client)
        avahi_client_free(m_client);
}

void TLBonjourRegistrar::registerService(const TLBonjourRecord &record, quint16 port)
{
    if (m_started) {
        qCWarning(lcSync) << "Already registered a service";
        return;
    }
    // Set before the client is made and not cleared on failure: a failed attempt uses up the
    // registrar too.
    m_started = true;
    m_record = record;
    // Kept apart from m_record because a collision replaces the name, while type and domain stay
    // as requested.
    m_name = record.serviceName.toUtf8();
    m_port = port;
    // The client works on this poll object, which must outlive it: the destructor frees the client
    // in its body, before the members are destroyed.
    m_poll = std::make_unique<AvahiQtPoll>();
    int avahiError = 0;
    // The state call-back may run before this returns and adds the service.
    m_client = avahi_client_new(m_poll->poll(), AvahiClientFlags(0),
                                [](AvahiClient *c, AvahiClientState s, void *self) { clientChanged(c, s, self); },
                                this, &avahiError);
    if (!m_client)
        fail(avahiError);
}

// Uses the client passed in, not m_client, which is still null while the call-back runs inside
// avahi_client_new().
void TLBonjourRegistrar::clientChanged(AvahiClient *client, int state, void *self)
{
    auto *me = static_cast<TLBonjourRegistrar *>(self);
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        me->addService(client);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name is being renegotiated: announce again once running.
        if (me->m_group)
            avahi_entry_group_reset(me->m_group);
        break;
    case AVAHI_CLIENT_FAILURE:
        me->fail(avahi_client_errno(client));
        break;
    default:
        break;
    }
}

void TLBonjourRegistrar::addService(AvahiClient *client)
{
    if (!m_group) {
        m_group = avahi_entry_group_new(
            client, [](AvahiEntryGroup *g, AvahiEntryGroupState s, void *self) { groupChanged(g, s, self); }, this);
        if (!m_group) {
            fail(avahi_client_errno(client));
            return;
        }
    }
    // The running state can come more than once. A group that still holds the service is left
    // alone; one emptied by a reset is filled again.
    if (!avahi_entry_group_is_empty(m_group))
        return;
    const QByteArray type = m_record.registeredType.toUtf8();
    const QByteArray domain = m_record.replyDomain.toUtf8();
    // An empty name lets the library choose the computer's name.
    const QByteArray name = m_name.isEmpty() ? QByteArray(avahi_client_get_host_name(client)) : m_name;
    // Announces on all interfaces and protocols. A null domain and a null host select the
    // defaults, and the last null ends the empty list of TXT strings.
    int rc = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                           name.constData(), type.constData(),
                                           domain.isEmpty() ? nullptr : domain.constData(), nullptr, m_port,
                                           nullptr);
    // Adding only fills the group; the commit starts the announcement, whose outcome arrives later
    // in groupChanged().
    if (rc == AVAHI_OK)
        rc = avahi_entry_group_commit(m_group);
    if (rc != AVAHI_OK)
        fail(rc);
}

void TLBonjourRegistrar::groupChanged(AvahiEntryGroup *group, int state, void *self)
{
    auto *me = static_cast<TLBonjourRegistrar *>(self);
    AvahiClient *client = avahi_entry_group_get_client(group);
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED: {
        QString domain = me->m_record.replyDomain;
        if (domain.isEmpty())
            domain = QString::fromUtf8(avahi_client_get_domain_name(client));
        // Reports the name in use, which after a collision differs from the one requested.
        const QString name = me->m_name.isEmpty() ? QString::fromUtf8(avahi_client_get_host_name(client))
                                                  : QString::fromUtf8(me->m_name);
        me->m_registered = TLBonjourRecord(name, me->m_record.registeredType, domain);
        Q_EMIT me->serviceRegistered(me->m_registered);
        break;
    }
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Another host has the name: take the next variant ("name #2").
        char *next = avahi_alternative_service_name(me->m_name.isEmpty() ? avahi_client_get_host_name(client)
                                                                        : me->m_name.constData());
        // Copied before the library's string is freed, and kept so that a further collision goes
        // on from this variant, not from the requested name.
        me->m_name = QByteArray(next);
        avahi_free(next);
        // The reset has to come first: addService() returns early for a group that is not empty.
        avahi_entry_group_reset(group);
        me->addService(client);
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        me->fail(avahi_client_errno(client));
        break;
    default:
        break;
    }
}

// The library's own wording goes to the log only; listeners get the mapped code, so
// AVAHI_ERR_NO_DAEMON reaches them as ServiceNotRunning.
void TLBonjourRegistrar::fail(int avahiError)
{
    qCDebug(lcSync) << "DNS-SD registration failed:" << avahi_strerror(avahiError);
    Q_EMIT error(DnsSdError::fromAvahi(avahiError));
}
