#pragma once

#include "TLBonjourRecord.h"

#include <QObject>

#include <memory>

class AvahiQtPoll;
struct AvahiClient;
struct AvahiEntryGroup;

// Announces one service by DNS-SD for as long as it lives (through the
// Avahi daemon, on the Qt event loop). A name taken by another host is
// replaced by the next free variant, as DNS-SD registrations do.
class TLBonjourRegistrar : public QObject
{
    Q_OBJECT
public:
    explicit TLBonjourRegistrar(QObject *parent = nullptr);
    // Withdraws the announcement.
    ~TLBonjourRegistrar() override;

    // Once per registrar; a failure is reported through error().
    void registerService(const TLBonjourRecord &record, quint16 port);
    TLBonjourRecord registeredRecord() const { return m_registered; }

Q_SIGNALS:
    void serviceRegistered(const TLBonjourRecord &record);
    void error(DNSServiceErrorType code);

private:
    static void clientChanged(AvahiClient *client, int state, void *self);
    static void groupChanged(AvahiEntryGroup *group, int state, void *self);
    void addService(AvahiClient *client);
    void fail(int avahiError);

    std::unique_ptr<AvahiQtPoll> m_poll;
    AvahiClient *m_client = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    bool m_started = false;
    TLBonjourRecord m_record;
    QByteArray m_name;
    quint16 m_port = 0;
    TLBonjourRecord m_registered;
};
