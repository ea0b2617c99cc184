/*
 * Folds several Avahi errors into one DNS-SD code each, so the original number cannot be recovered
 * from the result.
 */
#include "TLBonjourRecord.h"

#include <avahi-common/error.h>

DNSServiceErrorType DnsSdError::fromAvahi(int avahiError)
{
    switch (avahiError) {
    case AVAHI_OK:
        return NoError;
    case AVAHI_ERR_NO_DAEMON:
    case AVAHI_ERR_DISCONNECTED:
    case AVAHI_ERR_DBUS_ERROR:
    case AVAHI_ERR_BAD_STATE:
        return ServiceNotRunning;
    case AVAHI_ERR_NO_MEMORY:
        return NoMemory;
    case AVAHI_ERR_COLLISION:
        return NameConflict;
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_PORT:
    case AVAHI_ERR_INVALID_ARGUMENT:
        return BadParam;
    // An Avahi error without a case of its own, such as AVAHI_ERR_TIMEOUT, comes out as -65537.
    default:
        return Unknown;
    }
}
