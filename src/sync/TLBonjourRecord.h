#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// The error codes of the standard DNS-SD client interface, which the
// registrar and the browser report (the Avahi library's errors are mapped
// onto them).
using DNSServiceErrorType = qint32;

namespace DnsSdError {
constexpr DNSServiceErrorType NoError = 0;
constexpr DNSServiceErrorType Unknown = -65537;
constexpr DNSServiceErrorType NoMemory = -65539;
constexpr DNSServiceErrorType BadParam = -65540;
constexpr DNSServiceErrorType NameConflict = -65548;
constexpr DNSServiceErrorType Invalid = -65549;
constexpr DNSServiceErrorType ServiceNotRunning = -65563;

// The DNS-SD code for an error of the Avahi library.
DNSServiceErrorType fromAvahi(int avahiError);
} // namespace DnsSdError

// Names one DNS-SD service: instance name, type and domain (empty: the
// default domain).
struct TLBonjourRecord
{
    TLBonjourRecord() = default;
    TLBonjourRecord(const QString &name, const QString &regType, const QString &domain)
        : serviceName(name), registeredType(regType), replyDomain(domain)
    {
    }

    QString serviceName;
    QString registeredType;
    QString replyDomain;

    bool operator==(const TLBonjourRecord &other) const
    {
        return serviceName == other.serviceName && registeredType == other.registeredType
            && replyDomain == other.replyDomain;
    }
    bool operator!=(const TLBonjourRecord &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(TLBonjourRecord)
