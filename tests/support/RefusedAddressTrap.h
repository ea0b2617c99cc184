#pragma once

#include "CloudServiceDouble.h"

#include <QString>
#include <QTcpServer>

// For tests of a refused cloud service address: wherever a request to such
// an address could go, something listens. A listener on 127.0.0.1 counts
// the connections that an address leading to this machine would bring,
// and a cloud double, made the application's proxy, records every other
// request (Qt asks no proxy for loopback hosts). The proxy is put back
// when the trap goes.
class RefusedAddressTrap
{
public:
    RefusedAddressTrap();
    ~RefusedAddressTrap();
    RefusedAddressTrap(const RefusedAddressTrap &) = delete;
    RefusedAddressTrap &operator=(const RefusedAddressTrap &) = delete;

    // The QString column "address": refused addresses by what is wrong with
    // them; "%PORT%" stands for the listener's port.
    static void addAddressData();

    // Stores the address (its "%PORT%" filled in) as "cloudServiceUrl".
    void useAddress(const QString &address);
    // Empty when, after the event loop has run a moment, neither the
    // listener nor the proxy saw anything; else what came.
    QString arrivals(int waitMs = 200);

private:
    QTcpServer m_listener;
    int m_connections = 0;
    CloudServiceDouble m_proxy;
};
