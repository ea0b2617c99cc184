#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// URLs dropped on a list become new items, one per link, the same way on
// the item list and on the project tree.
namespace DroppedLinks {

// The pieces of a text cut at each line end (LF, CR LF, CR, the Unicode
// line and paragraph separators) together with one following character that
// is no letter, digit or underscore; each piece trimmed of white space, and
// pieces left empty dropped.
QStringList split(const QString &text);

// The title of the items made from the URL: the first piece of the text
// that came with the drop, or the URL's own text when there is none.
QString title(const QUrl &url, const QMimeData *data);

// The links the URL stands for (as a rule the one URL text).
QStringList links(const QUrl &url);

}
