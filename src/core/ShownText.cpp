/*
 * Shortens texts by UTF-16 units and formats their sizes in the user's locale. line(), middle()
 * and box() return a text that fits unchanged, and take their cuts through cutAt().
 */
#include "ShownText.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// A cut at n keeps a surrogate pair whole.
qsizetype cutAt(const QString &text, qsizetype n)
{
    if (n <= 0)
        return 0;
    if (n >= text.size())
        return text.size();
    // A high surrogate just before the cut would lose its other half, so the cut moves back by
    // one.
    return text.at(n - 1).isHighSurrogate() ? n - 1 : n;
}

} // namespace

namespace ShownText {

QString line(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(cutAt(text, maxChars));
}

QString middle(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    const qsizetype half = maxChars / 2;
    qsizetype tail = text.size() - half;
    // The tail must not start with the second half of a pair. With maxChars 10, a text of 25 keeps
    // 5 characters, the ellipsis and the last 5.
    if (text.at(tail).isLowSurrogate())
        ++tail;
    return text.left(cutAt(text, half)) + QChar(0x2026) + text.mid(tail);
}

QString box(const QString &text, int lines, qsizetype lineChars, bool *cut)
{
    qsizetype end = qMin(text.size(), qsizetype(qMax(lines, 1)) * qMax<qsizetype>(lineChars, 1));
    // The line after the box is full: its line break and no more.
    qsizetype from = 0;
    // With 3 lines of 40, end starts at 120; line breaks at 10, 20 and 30 bring it down to 30,
    // dropping the third break and what follows.
    for (int n = 0; n < lines; ++n) {
        const qsizetype found = text.indexOf(QLatin1Char('\n'), from);
        if (found < 0 || found >= end)
            break;
        from = found + 1;
        if (n == lines - 1)
            end = found;
    }
    end = cutAt(text, end);
    if (cut)
        *cut = end < text.size();
    return end < text.size() ? text.left(end) : text;
}

QString lengthText(const QString &text)
{
    return lengthText(qint64(text.size()));
}

QString lengthText(qint64 characters)
{
    return QCoreApplication::translate("ShownText", "%1 characters").arg(QLocale().toString(qlonglong(characters)));
}

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

}
