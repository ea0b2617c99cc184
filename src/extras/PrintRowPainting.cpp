/*
 * Turns a model index into the values of a printed row and paints the parts that row layouts have
 * in common. read() gathers an Item once, and paintMarks() and paintColumns() then draw from it
 * and a Style without going back to the model. Horizontal positions are counted from the row's
 * left edge for the title side and from its right edge for the list, date and flag, so the title
 * takes up whatever width lies between. The caller sets up fonts, scale and pictures in the Style
 * beforehand.
 */
#include "PrintRowPainting.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "FontWeight.h"
#include "ItemColumn.h"
#include "ShownText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>

namespace {

const QColor kTitle(0, 18, 44);
// Titles are shortened to their width; at the larger sizes a line is
// taller than its box, and clipping would cut off the descenders.
constexpr int kTextFlags = Qt::AlignLeft | Qt::TextDontClip;

// Reads from the same row whichever column the index points at, so callers may pass any column.
QString columnText(const QModelIndex &index, int column)
{
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

// A text that is not a number reads as 0.
int number(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// Measured with the painter's device, since font metrics for the screen would give wrong widths at
// printer resolution.
QString elided(const QPainter *painter, const QFont &font, const QString &text, qreal width)
{
    return QFontMetricsF(font, painter->device()).elidedText(ShownText::line(text), Qt::ElideRight, width);
}

// A printed note shows a few lines: a note of megabytes is laid out only
// as far as those fill, with lines of any width on paper.
constexpr int kNoteLines = 8;
constexpr int kNoteLineChars = 4000;

// Trimming comes first, so that blank lines at the start do not use up the few lines allowed.
QString shownNote(const QString &comment)
{
    return ShownText::box(comment.trimmed(), kNoteLines, kNoteLineChars);
}

// The printed part of the row's note. A row holding only the beginning of
// a long note prints from it when that fills the lines after trimming
// (what follows is never printed), else from the stored note.
QString printedNote(const QModelIndex &index)
{
    // With 8 lines of 4000 characters the limit is 32000: a held beginning of 32001 trimmed
    // characters is enough by itself, while one of 32000 or fewer makes the model supply the whole
    // note. An index from another kind of model, or one without a valid NoteSizeRole, is taken as
    // holding its full note.
    const QString held = columnText(index, ItemColumn::Comment);
    const auto *model = qobject_cast<const ActionModel *>(index.model());
    if (!model || !index.data(ActionModel::NoteSizeRole).isValid()
        || held.trimmed().size() > qsizetype(kNoteLines) * kNoteLineChars)
        return shownNote(held);
    return shownNote(model->wholeNote(index));
}

} // namespace

namespace PrintRowPainting {

Item read(const QModelIndex &index)
{
    Item item;
    item.title = columnText(index, ItemColumn::Name);
    item.comment = printedNote(index);
    item.reviewDate = columnText(index, ItemColumn::ReviewDt);
    // Any text in the completion date marks the item as done; the date is not parsed.
    item.completed = !columnText(index, ItemColumn::CompletedDt).isEmpty();
    item.priority = number(columnText(index, ItemColumn::Priority));
    item.flagged = number(columnText(index, ItemColumn::Flagged)) != 0;
    // For an index from any other model, such as a proxy, the cast gives null and tokens,
    // attachments and list name keep their empty defaults.
    if (const auto *model = qobject_cast<const ActionModel *>(index.model())) {
        const QString uid = columnText(index, ItemColumn::Uid);
        item.tokens = model->getContextTokenListForUID(uid);
        item.attachments = model->getAttachmentCountForUID(uid);
        item.listName = model->getListNameForUID(columnText(index, ItemColumn::ProjectUid));
    }
    return item;
}

QString note(const QModelIndex &index)
{
    return printedNote(index);
}

qreal rowWidth(const QStyleOptionViewItem &option, const QModelIndex &index, qreal availableWidth)
{
    if (option.rect.width() > 0)
        return option.rect.width();
    // An available width of 500 gives 472 for an item two levels deep. The 14 is not multiplied by
    // any scale.
    qreal width = availableWidth;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        width -= 14;
    return width;
}

void setRenderHints(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

Images::Images()
    : checkOn(QStringLiteral(":icons2/ActionCheckboxOn.png"))
    , checkOff(QStringLiteral(":icons2/ActionCheckboxOff.png"))
    , priorities { QPixmap(QStringLiteral(":icons/PriorityDotsLow.png")),
                   QPixmap(QStringLiteral(":icons/PriorityDotsNormal.png")),
                   QPixmap(QStringLiteral(":icons/PriorityDotsMedium.png")),
                   QPixmap(QStringLiteral(":icons/PriorityDotsHigh.png")) }
    , attachment(QStringLiteral(":icons2/TLDelegate/PreviewAttachmentIconMono14px.png"))
    , folder(QStringLiteral(":icons2/TLDelegate/PreviewFolderMono14px.png"))
    , clock(QStringLiteral(":icons2/TLDelegate/PreviewClockMono14px.png"))
    , flagOn(QStringLiteral(":icons2/TLDelegate/PreviewFlagOn22px.png"))
    , flagOff(QStringLiteral(":icons2/TLDelegate/PreviewFlagOff22px.png"))
{
}

void drawImage(QPainter *painter, const QRectF &target, const QPixmap &image)
{
    if (!image.isNull())
        painter->drawPixmap(target, image, QRectF(image.rect()));
}

void paintMarks(QPainter *painter, const QRect &row, const Style &style, const Item &item)
{
    const qreal s = style.scale;
    const qreal x = row.left();
    const qreal y = row.top();
    // style.images is null by default and is dereferenced here unchecked, so callers must set it,
    // and the pictures must outlive the call.
    const Images &images = *style.images;
    drawImage(painter, QRectF(x + 13 * s, y + 7 * s, 19 * s, 19 * s), item.completed ? images.checkOn : images.checkOff);
    // value() returns a null pixmap for a priority outside the list, and drawImage() skips it, so
    // an odd priority leaves a gap instead of failing.
    drawImage(painter, QRectF(x + 14 * s, y + 24 * s, 16 * s, 16 * s), images.priorities.value(item.priority));
}

void paintColumns(QPainter *painter, const QRect &row, const Style &style, const Item &item)
{
    const qreal s = style.scale;
    const qreal v = style.textOffset;
    const qreal x = row.left();
    const qreal y = row.top();
    const qreal w = row.width();
    const Images &images = *style.images;

    setRenderHints(painter);
    painter->setPen(QPen(Qt::black, 0));
    painter->setFont(style.titleFont);

    // Without tokens the title sits lower, at 14 units; with them it moves up to 5 to leave room
    // for the strip that starts at 22.
    const qreal titleTop = item.tokens.isEmpty() ? y + 14 * s : y + 5 * s;
    qreal attachmentWidth = 0;
    if (item.attachments > 0) {
        attachmentWidth = 14 * s;
        drawImage(painter, QRectF(x + w - 170 * s + 4, y + 14 * s, 14 * s, 14 * s), images.attachment);
    }

    // For a row 1800 wide at scale 3 this is 1800 - 582 - 6 = 1212, or 1170 with an attachment.
    // The title starts at 40 units, so it then ends at 1290, just before the attachment mark at
    // 1294. Changing the mark's position means changing this sum too.
    const qreal titleWidth = w - 194 * s - attachmentWidth - 2 * s;
    painter->setPen(QPen(kTitle, 0));
    painter->drawText(QRectF(x + 40 * s, titleTop + v, titleWidth, 14 * s), kTextFlags,
                      elided(painter, style.titleFont, item.title, titleWidth));

    if (!item.tokens.isEmpty())
        paintTokens(painter,
                    QRect(qRound(x + 39 * s), qRound(y + 22 * s), qRound(w - 194 * s), qRound(13 * s)),
                    item.tokens);

    // Hints, pen, font and opacity are set afresh, so the right-hand columns do not depend on what
    // was painted before them.
    setRenderHints(painter);
    painter->setPen(QPen(Qt::black, 0));
    painter->setFont(style.listFont);
    painter->setOpacity(1);
    drawImage(painter, QRectF(x + w - 148 * s, y + 5 * s, 14 * s, 14 * s), images.folder);
    painter->drawText(QRectF(x + w - 131 * s, y + 6 * s + v, 128 * s, 14 * s), kTextFlags,
                      elided(painter, style.listFont, item.listName, 128 * s));

    drawImage(painter, QRectF(x + w - 149 * s, y + 21 * s, 15 * s, 14 * s), images.clock);
    painter->drawText(QRectF(x + w - 131 * s, y + 22 * s + v, 154 * s, 14 * s), kTextFlags,
                      BWHelper::storedToDisplayString(item.reviewDate));

    // At the picture's own size times the scale.
    const QPixmap &flag = item.flagged ? images.flagOn : images.flagOff;
    drawImage(painter, QRectF(x + w - 40 * s, y + 3 * s, flag.width() * s, flag.height() * s), flag);
}

void paintTokens(QPainter *painter, const QRect &strip, const QList<QStringList> &tokens)
{
    // Pairs with restore() at the end, so the strip's clipping does not cut off the columns
    // painted afterwards.
    painter->save();
    painter->setClipRect(strip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFont font = FontWeight::arial(8);
    // Left plus width, because QRect::right() is one pixel less.
    const int end = strip.left() + strip.width();
    // With a strip starting at 117 the first token stands at 133; if it is 40 wide, the next
    // starts at 133 + 40 + 16 = 189.
    qreal cursor = strip.left() + 16;
    for (const QStringList &token : tokens) {
        // Entries 1 and 2 are read below, so a shorter list is passed over and takes up no space.
        if (token.size() < 3)
            continue;
        const int left = qRound(cursor);
        const QRect room(left, strip.top(), end - left, strip.height());
        cursor += BWHelper::drawToken(painter, font, room, token.at(1), token.at(2), false, false, 4).width() + 16;
        // Tested after drawing, so the last token may run past the end, where the clip cuts it.
        if (cursor >= end)
            break;
    }
    painter->restore();
}

} // namespace PrintRowPainting
