#pragma once

#include "ImageCompare.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QStyle>

class QModelIndex;
class TLActionDetailsViewDelegate;

// Paints item rows with the row delegate and looks at the result.
namespace ItemRowPainting {

// What the rows are painted on: a mid gray, so that translucent fills and
// the card's own edges show.
extern const QColor kBackground;

// The row of index painted into rect on the background, with the option
// state given; saved under test-artifacts/<artifact>.png.
QImage paintRow(const TLActionDetailsViewDelegate &delegate, const QModelIndex &index, const QRect &rect,
                QStyle::State state, const QString &artifact);

// The open card of a list row at y, fading from white at y 3 to 250 at y 41.
QColor listCard(int y);

// Colour of top laid over bottom.
using ImageCompare::over;

// One look at a painted row: a pixel of a colour, or whether an area holds
// marks (pixels darker than the card) or none. With fromCommentBottom the
// y coordinate counts from the edited row's comment bottom B.
struct Probe
{
    enum Kind { Pixel, Marks, NoMarks };
    Kind kind = Pixel;
    QRect area;
    QColor colour;
    int tolerance = 3;
    bool fromCommentBottom = false;
};
Probe pixel(int x, int y, const QColor &colour, int tolerance = 3);
Probe marks(const QRect &area);
Probe noMarks(const QRect &area);
Probe belowComment(Probe probe);

// Empty when the probe holds, else what was found.
QString check(const QImage &image, const Probe &probe, int commentBottom = 0);

} // namespace ItemRowPainting

Q_DECLARE_METATYPE(ItemRowPainting::Probe)

// Runs every probe on the image and fails on the first that does not hold.
#define QVERIFY_PROBES(image, probes, commentBottom)                                      \
    for (const ItemRowPainting::Probe &probe_ : (probes)) {                               \
        const QString failure_ = ItemRowPainting::check((image), probe_, (commentBottom)); \
        QVERIFY2(failure_.isEmpty(), qPrintable(failure_));                               \
    }
