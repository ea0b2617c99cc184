/*
 * Hands out row keys by asking UidSource for the wanted precision, and doubles single quotes in a
 * text.
 */
#include "BWHelper.h"

#include "UidSource.h"

QString BWHelper::createNewUID()
{
    return UidSource::next(UidSource::Milliseconds);
}

QString BWHelper::createNewUIDSeconds()
{
    return UidSource::next(UidSource::Seconds);
}

QString BWHelper::escapeSQLQuotes(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}
