/*
 * Paints one item row in layers: card, hover tint, selection frame, icons, separators, then the
 * texts. paint first copies the cells it needs into a RowValues and takes most positions from
 * ItemRowGeometry, which serves both the dashboard style and the normal one. The edited row grows
 * by the height of its comment box and shows other details than a plain row. Painting also has a
 * side effect: it remembers the selected row in _currentIndex and, when that changes, queues a
 * reload of the model. Pen, brush, font and opacity carry over from one step to the next, so
 * moving a step means checking what it inherits.
 */
#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "ItemColumn.h"
#include "ItemRowGeometry.h"
#include "ShownText.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

const QColor kHoverOutline(188, 213, 250);
// The fourth value is the alpha out of 255: at 50 the card stays visible through the tint.
const QColor kHoverFill(188, 213, 250, 50);
const QColor kFrameActive(130, 161, 205);
const QColor kFrameInactive(217, 217, 217);
const QColor kSeparator(176, 180, 191);
const QColor kSeparatorFaint(176, 180, 191, 70);
const QColor kTitle(0, 18, 44);

// What one row shows, read once per paint.
struct RowValues
{
    QString title;
    QString uid;
    QString listUID;
    QString comment;
    QString reviewDate;
    // True as soon as the row has a non-empty completion date, whatever the date is.
    bool completed = false;
    int priority = 0;
    bool flagged = false;
    int kind = 0;
};

// A text that is not a number reads as 0.
int number(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// Takes a callable that maps a column to its text, so the reading does not depend on where the
// texts come from; paint passes one built on rowText.
template<typename CellText>
RowValues readRow(CellText text)
{
    RowValues row;
    row.title = text(ItemColumn::Name);
    row.uid = text(ItemColumn::Uid);
    row.listUID = text(ItemColumn::ProjectUid);
    row.comment = text(ItemColumn::Comment);
    row.reviewDate = text(ItemColumn::ReviewDt);
    row.completed = !text(ItemColumn::CompletedDt).isEmpty();
    row.priority = number(text(ItemColumn::Priority));
    // Non-zero numbers count as flagged; empty or non-numeric text does not.
    row.flagged = number(text(ItemColumn::Flagged)) != 0;
    row.kind = number(text(ItemColumn::TaskType));
    return row;
}

// The whole image drawn into target; an image that does not load draws nothing.
void drawImage(QPainter *painter, const QRect &target, const QString &path)
{
    const QPixmap image(path);
    if (!image.isNull())
        painter->drawPixmap(target, image);
}

// By priority 0 to 3 and by kind 0 to 2; other values have no image.
const QStringList kPriorityImages { QStringLiteral(":icons/PriorityDotsLow.png"),
                                    QStringLiteral(":icons/PriorityDotsNormal.png"),
                                    QStringLiteral(":icons/PriorityDotsMedium.png"),
                                    QStringLiteral(":icons/PriorityDotsHigh.png") };
const QStringList kKindImages { QStringLiteral(":icons2/aid-box-action.png"),
                                QStringLiteral(":icons2/aid-box-information.png"),
                                QStringLiteral(":icons2/aid-box-decision.png") };

// paint switches two of these hints off for the separators and calls this again afterwards;
// otherwise the icons drawn later would be scaled without smoothing.
void setSmoothHints(QPainter *painter, bool on)
{
    painter->setRenderHint(QPainter::Antialiasing, on);
    painter->setRenderHint(QPainter::TextAntialiasing, on);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, on);
}

// As much of a text as a line `width` pixels wide can show, taking no
// letter to be narrower than two pixels: eliding lays out only that.
QString fitting(const QString &text, int width)
{
    // For a width of 200 this keeps up to 102 characters: 100 letters of two pixels fill the line,
    // and two more let the eliding notice that the text runs over. A negative width counts as 0.
    return ShownText::line(text, qMax(0, width) / 2 + 2);
}

QString attachmentCountText(int count)
{
    return count == 1 ? QStringLiteral("1 Attachment") : QStringLiteral("%1 Attachments").arg(count);
}

} // namespace

void TLActionDetailsViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const QRect &rect = option.rect;
    const int L = rect.left();
    const int T = rect.top();
    const int W = rect.width();
    const int H = rect.height();
    const bool dashboard = _rowStyle == DashboardRowStyle;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Null for a model of another class; the row is then drawn without tags, attachment count or
    // list name, and no reload is queued.
    const auto *model = qobject_cast<const ActionModel *>(index.model());

    // Keep the selected row; a new one makes the view lay its rows out again.
    if (selected
        && (!_currentIndex.isValid() || index.model() != _currentIndex.model() || index.row() != _currentIndex.row()
            || index.parent() != _currentIndex.parent())) {
        // The test above leaves the column out, so painting another cell of the same row does not
        // count as a new selection. Storing the index before the reload is queued lets the next
        // paint of that row find it unchanged; otherwise each repaint would queue another reload.
        _currentIndex = index;
        if (model) {
            // Not from inside the view's paint event: the layout change is
            // delivered once the paint is over.
            QPointer<ActionModel> target = const_cast<ActionModel *>(model);
            // The model is the context object, so Qt drops the queued call if the model is
            // destroyed first.
            QMetaObject::invokeMethod(
                target, [target] {
                    if (target)
                        target->reload();
                },
                Qt::QueuedConnection);
        }
    }

    const bool edited = isEditedRow(index);
    const RowValues row = readRow([&index](int column) { return rowText(index, column); });

    // The comment box of the edited row, and the first y below it.
    QRect commentRect;
    // Stays 0 for a row that is not edited, which makes the formulas below work for both cases.
    int hc = 0;
    if (edited) {
        commentRect = commentBox(row.comment, rect, dashboard);
        hc = commentRect.height();
    }
    // The y of the line under the comment. With T = 100 and a comment box 40 high, B is 175, the
    // card's height h is 89 and the gradient ends at 194.
    const int B = T + 35 + hc;

    const int y0 = ItemRowGeometry::cardTop(rect, dashboard);
    const int w = ItemRowGeometry::textColumnWidth(rect, dashboard);
    const int h = edited ? hc + 49 : 36;
    const int gradientEnd = edited ? B + 19 : y0 + 38;
    // Applied to the painter as a whole, so it fades icons and texts as well as the card.
    const qreal opacity = selected ? _selectedRowOpacity : _rowOpacity;

    setSmoothHints(painter, true);
    painter->setOpacity(opacity);

    // Card.
    QLinearGradient gradient(0, y0, 0, gradientEnd);
    // Both stops are the same white at alpha 200, so a completed row gets an even, partly
    // transparent card instead of a gradient.
    if (row.completed) {
        gradient.setColorAt(0, QColor(255, 255, 255, 200));
        gradient.setColorAt(1, QColor(255, 255, 255, 200));
    } else {
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, dashboard ? QColor(Qt::white) : QColor(250, 250, 250));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    // Leaves 7 pixels free at the left and 5 at the right: a row 600 wide gets a card of 588.
    const QRect card(L + 7, y0, W - 12, h);
    if (dashboard)
        painter->drawRect(card);
    else
        painter->drawRoundedRect(card, 1, 1, Qt::AbsoluteSize);

    // Hover.
    if (option.state.testFlag(QStyle::State_MouseOver)) {
        painter->setBrush(kHoverFill);
        if (dashboard) {
            painter->setPen(Qt::NoPen);
            painter->drawRect(rect);
        } else {
            painter->setPen(QPen(kHoverOutline, 1, Qt::SolidLine));
            // One pixel outside the card on the left, top and right, so the outline does not cover
            // its edge.
            painter->drawRoundedRect(QRect(L + 6, y0 - 1, W - 10, h + 3), 1, 1, Qt::AbsoluteSize);
        }
    }

    // Selection frame.
    const QPen framePen(option.state.testFlag(QStyle::State_Active) ? kFrameActive : kFrameInactive, 1,
                        Qt::SolidLine);
    // In the normal style a selected row gets two outlines, the coloured one and a white one a
    // pixel further out. The dashboard style draws its frame just when the row also has the focus.
    if (!dashboard && selected) {
        // Without this the outlines would be filled with the card's or the hover's brush and cover
        // what is already painted.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(framePen);
        painter->drawRoundedRect(QRect(L + 6, T + 2, W - 10, h + 2), 1, 1, Qt::AbsoluteSize);
        painter->setPen(QPen(Qt::white, 1, Qt::SolidLine));
        painter->drawRoundedRect(QRect(L + 5, T + 1, W - 8, h + 4), 1, 1, Qt::AbsoluteSize);
    } else if (dashboard && selected && option.state.testFlag(QStyle::State_HasFocus)) {
        // Drawn with the card's (or the hover's) brush still set.
        painter->setPen(framePen);
        painter->drawRect(QRect(L + 2, T + 2, W - 3, H - 4));
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter->drawRect(QRect(L + 1, T + 1, W - 2, H - 3));
    }

    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(opacity);

    drawImage(painter, ItemRowGeometry::checkBoxRect(rect),
              row.completed ? QStringLiteral(":icons2/ActionCheckboxOn.png")
                            : QStringLiteral(":icons2/ActionCheckboxOff.png"));
    // value() returns an empty string for an index outside the list, negative ones included, so
    // the number from the row needs no range check.
    const QString dots = kPriorityImages.value(row.priority);
    if (!dots.isEmpty())
        drawImage(painter, ItemRowGeometry::priorityDotsRect(rect, dashboard), dots);
    if (edited) {
        const QString kindBox = kKindImages.value(row.kind);
        if (!kindBox.isEmpty())
            drawImage(painter, ItemRowGeometry::kindBoxRect(rect, B), kindBox);
    }

    // Separators, drawn sharp.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (dashboard) {
        painter->setPen(QColor(Qt::lightGray));
        painter->drawLine(L + 38, T, L + 38, T + 41);
        painter->drawLine(1, T + 41, L + W, T + 41);
    } else {
        painter->setPen(kSeparatorFaint);
        // In a row that is not edited, gradientEnd - 3 is y0 + 35, the last pixel line of the 36
        // pixel high card.
        painter->drawLine(L + 36, y0, L + 36, gradientEnd - 3);
        painter->setPen(kSeparator);
        painter->drawLine(L + 37, y0, L + 37, gradientEnd - 3);
        if (edited)
            painter->drawLine(L + 37, B, L + W - 6, B);
    }

    setSmoothHints(painter, true);
    painter->setPen(Qt::black);
    const QList<QStringList> tokens = model ? model->getContextTokenListForUID(row.uid) : QList<QStringList>();
    const int attachments = model ? model->getAttachmentCountForUID(row.uid) : 0;

    // Title and indicators.
    const QFont titleFont = fontForType(1);
    painter->setFont(titleFont);
    painter->setPen(kTitle);
    if (edited) {
        // The edited row's title is cut off by its rectangle, not elided, and leaves no room for
        // indicators. An open editor puts its title field over this spot.
        painter->drawText(QRect(L + 40, T + 5, w, 14), Qt::AlignLeft, fitting(row.title, w));
    } else {
        // With context tags the title moves up, to 4 or 5 pixels below the top, to leave room for
        // the tag strip; without them it sits at 13 or 14.
        const int titleTop = T + (tokens.isEmpty() ? (dashboard ? 13 : 14) : (dashboard ? 4 : 5));
        const int iconTop = T + (dashboard ? 13 : 14);
        // Grows by 14 for each indicator, and the title gives up that width. With w = 300 in the
        // normal style, an attachment and a comment make it 28, leaving 300 - 28 - 2 = 270 for the
        // title; a comment alone makes it 14, leaving 284.
        int offset = 0;
        if (attachments > 0) {
            offset = 14;
            drawImage(painter, QRect(ItemRowGeometry::indicatorLeft(rect, dashboard, offset), iconTop, 14, 14),
                      QStringLiteral(":icons2/TLDelegate/PreviewAttachmentIconMono14px.png"));
        }
        if (!dashboard && !row.comment.isEmpty()) {
            offset += 14;
            drawImage(painter, QRect(ItemRowGeometry::indicatorLeft(rect, dashboard, offset), iconTop, 14, 14),
                      QStringLiteral(":icons2/TLDelegate/PreviewNoteIconMono14px.png"));
        }
        const int titleWidth = w - offset - (dashboard ? 20 : 2);
        // The text is shortened before it is measured, so a very long title does not have to be
        // laid out whole for each paint.
        const QString title =
            QFontMetrics(titleFont).elidedText(fitting(row.title, titleWidth), Qt::ElideRight, titleWidth);
        painter->drawText(QRect(L + 40, titleTop, titleWidth, 14), Qt::AlignLeft, title);
    }

    if (!tokens.isEmpty())
        paintContextTags(painter, ItemRowGeometry::tagStripRect(rect, dashboard), tokens, selected);

    if (edited) {
        painter->setPen(QColor(Qt::gray));
        painter->setFont(fontForType(4));
        // Starting at T + 36 with a height of hc - 1, the rectangle ends where B begins, so the
        // text stays above the separator.
        painter->drawText(QRect(commentRect.x(), T + 36, commentRect.width(), hc - 1),
                          Qt::AlignLeft | Qt::TextWordWrap,
                          shownComment(row.comment, ItemRowGeometry::commentMeasuringRect(rect, dashboard).width()));
    }

    // The tag strip and the comment have used the painter since these were last set; the gray pen
    // and the comment's font would otherwise carry over into the details.
    setSmoothHints(painter, true);
    painter->setPen(Qt::black);
    painter->setFont(_detailFont);
    painter->setOpacity(opacity);

    // The dashboard style shows no list name, attachment count or review date.
    if (!dashboard) {
        drawImage(painter, ItemRowGeometry::folderIconRect(rect),
                  QStringLiteral(":icons2/TLDelegate/PreviewFolderMono14px.png"));
        const QString listName = model ? model->getListNameForUID(row.listUID) : QString();
        const QRect nameRect = ItemRowGeometry::listNameRect(rect);
        painter->drawText(nameRect, Qt::AlignLeft,
                          QFontMetrics(_detailFont).elidedText(fitting(listName, nameRect.width()),
                                                               Qt::ElideRight, nameRect.width()));
        // The edited row shows its attachments where a plain row shows the review date, since the
        // editor has a field for that date. The icon appears even with no attachments, the count
        // from one upwards.
        if (edited) {
            drawImage(painter, ItemRowGeometry::attachmentIconRect(rect),
                      QStringLiteral(":icons2/TLDelegate/PreviewAttachmentIconMono14px.png"));
            if (attachments > 0)
                painter->drawText(ItemRowGeometry::attachmentCountRect(rect), Qt::AlignLeft,
                                  attachmentCountText(attachments));
        } else {
            drawImage(painter, ItemRowGeometry::clockIconRect(rect),
                      QStringLiteral(":icons2/TLDelegate/PreviewClockMono14px.png"));
            painter->drawText(ItemRowGeometry::reviewDateRect(rect), Qt::AlignLeft,
                              BWHelper::storedToDisplayString(row.reviewDate));
        }
    }

    // Drawn in both styles and for both states, so an unflagged row shows the "off" image instead
    // of a gap.
    const QPixmap flag(row.flagged ? QStringLiteral(":icons2/TLDelegate/PreviewFlagOn22px.png")
                                   : QStringLiteral(":icons2/TLDelegate/PreviewFlagOff22px.png"));
    if (!flag.isNull())
        painter->drawPixmap(ItemRowGeometry::flagTopLeft(rect, dashboard), flag);
}
