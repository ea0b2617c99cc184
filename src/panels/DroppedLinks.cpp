#include "DroppedLinks.h"

#include <QMimeData>
#include <QRegularExpression>

QStringList DroppedLinks::split(const QString &text)
{
    // \R is any line end (CR LF, CR, LF, the Unicode separators): text from
    // other programs often ends its lines in CR LF.
    static const QRegularExpression separator(QStringLiteral("\\R\\W?"));
    QStringList pieces;
    for (const QString &piece : text.split(separator, Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    return pieces;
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
