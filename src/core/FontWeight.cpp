#include "FontWeight.h"

#include <cstdlib>
#include <iterator>

QFont::Weight FontWeight::fromQt4(int w)
{
    // The Qt 4/5 enum values on the old scale and their Qt 6 counterparts;
    // 1 is the old "Thin" and anything from 87 up is Black.
    struct Step { int old; QFont::Weight now; };
    static const Step steps[] = {
        { 0, QFont::Thin },      { 12, QFont::ExtraLight }, { 25, QFont::Light },
        { 50, QFont::Normal },   { 57, QFont::Medium },     { 63, QFont::DemiBold },
        { 75, QFont::Bold },     { 81, QFont::ExtraBold },  { 87, QFont::Black },
    };
    if (w >= 87)
        return QFont::Black;
    const Step *best = &steps[0];
    for (const Step &s : steps) {
        if (std::abs(s.old - w) < std::abs(best->old - w))
            best = &s;
    }
    return best->now;
}

QFont FontWeight::arial(qreal pointSize, int qt4Weight, bool italic)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pointSize);
    f.setWeight(fromQt4(qt4Weight));
    f.setItalic(italic);
    return f;
}
