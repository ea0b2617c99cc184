#include "DroppedLinks.h"

#include <QMimeData>
#include <QRegularExpression>

QStringList DroppedLinks::split(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("\n\\W?"));
    return text.split(separator, Qt::SkipEmptyParts);
}

QString DroppedLinks::title(const QUrl &url, const QMimeData *data)
{
    // Only text the drag carries itself: QMimeData also reads URLs as text.
    if (data && data->hasFormat(QStringLiteral("text/plain"))) {
        const QStringList pieces = split(data->text());
        if (!pieces.isEmpty())
            return pieces.first();
    }
    return url.toString();
}

QStringList DroppedLinks::links(const QUrl &url)
{
    return split(url.toString());
}
