#pragma once

#include "TLBonjourRecord.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

class AvahiQtPoll;
struct AvahiClient;
struct AvahiServiceBrowser;

// Browses for one DNS-SD service type and keeps the services seen, each
// once, in the order first reported. The daemon reports a service once per
// interface and protocol: it stays listed until the last of them is gone.
class TLBonjourBrowser : public QObject
{
    Q_OBJECT
public:
    explicit TLBonjourBrowser(QObject *parent = nullptr);
    ~TLBonjourBrowser() override;

    // A failure is reported through error(). A second call starts over
    // with an empty list.
    void browseServiceType(const QString &serviceType);
    QList<TLBonjourRecord> currentRecords() const { return m_records; }

Q_SIGNALS:
    // The whole list, once per batch of changes.
    void currentBonjourRecordsChanged(const QList<TLBonjourRecord> &list);
    void error(DNSServiceErrorType code);

private:
    static void clientChanged(AvahiClient *client, int state, void *self);
    static void browseReply(AvahiServiceBrowser *browser, int interface, int protocol, int event,
                            const char *name, const char *type, const char *domain, void *self);
    void startBrowser(AvahiClient *client);
    void changed();
    void fail(int avahiError);

    std::unique_ptr<AvahiQtPoll> m_poll;
    AvahiClient *m_client = nullptr;
    AvahiServiceBrowser *m_browser = nullptr;
    QByteArray m_type;
    QList<TLBonjourRecord> m_records;
    // Per record ("name\ntype\ndomain"): the interface/protocol pairs that report it.
    QHash<QString, QList<QPair<int, int>>> m_instances;
    bool m_emitPending = false;
};
