#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

// Drags between the trees carry one uid per format, as 8-bit text without
// a terminator.
namespace UidDragPayload {

inline const QString ItemsFormat = QStringLiteral("fernlight/tlitems_id");
inline const QString ItemSourceFormat = QStringLiteral("fernlight/drag/source/tlprojects_uid");
inline const QString ProjectsFormat = QStringLiteral("fernlight/tlprojects_uid");
inline const QString ContextsFormat = QStringLiteral("fernlight/tlcontexts_uid");

QByteArray encode(const QString &uid);
// The text up to the first zero byte or the end; bytes that are no UTF-8
// become replacement characters, so no stored uid matches them.
QString decode(const QByteArray &payload);
// The decoded payload of the format, empty when the data lacks it.
QString read(const QMimeData *data, const QString &format);

}
