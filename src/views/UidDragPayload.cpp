/*
 * Converts a uid to the bytes a drag carries and back; read() adds the null and format checks that
 * decode() itself does not make.
 */
#include "UidDragPayload.h"

#include <QMimeData>

QByteArray UidDragPayload::encode(const QString &uid)
{
    return uid.toUtf8();
}

QString UidDragPayload::decode(const QByteArray &payload)
{
    const qsizetype end = payload.indexOf('\0');
    return QString::fromUtf8(end < 0 ? payload : payload.left(end));
}

QString UidDragPayload::read(const QMimeData *data, const QString &format)
{
    if (!data || !data->hasFormat(format))
        return QString();
    return decode(data->data(format));
}
