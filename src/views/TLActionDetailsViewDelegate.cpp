#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "FontWeight.h"
#include "ItemColumn.h"
#include "ItemRowGeometry.h"
#include "ShownText.h"
#include "TLCalendarInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
// Measuring width of the edited row's comment in sizeHint: the row less the
// list column, the check box column and the margins.
constexpr int kCommentWidthMargin = 231;
// Text measured after the comment, so that one spare line is reserved.
const QString kSpareLine = QStringLiteral("\nxxx");
constexpr int kCommentFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

TLActionDetailsViewDelegate::TLActionDetailsViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , _titleFont(FontWeight::arial(9, 75))
    , _fieldFont(FontWeight::arial(7, 50))
    , _commentFont(FontWeight::arial(8, 50))
    , _detailFont(FontWeight::arial(7, 50))
{
}

TLActionDetailsViewDelegate::~TLActionDetailsViewDelegate()
{
    if (!hasPickers())
        return;
    // A picker is never deleted while it is shown.
    for (TLPickerPopOver *picker :
         { static_cast<TLPickerPopOver *>(_calendarPicker), static_cast<TLPickerPopOver *>(_protectionLevelPicker),
           static_cast<TLPickerPopOver *>(_repeatPicker) }) {
        if (picker->isVisible())
            picker->hide();
        delete picker;
    }
}

void TLActionDetailsViewDelegate::makePickers() const
{
    if (hasPickers())
        return;
    // Top-level pop-overs, shared by every editor of this delegate.
    _calendarPicker = new TLCalendarInspector(nullptr);
    _protectionLevelPicker = new TLProtectionLevelInspector(nullptr);
    _repeatPicker = new TLRepeatInspector(nullptr);
}

TLCalendarInspector *TLActionDetailsViewDelegate::calendarPicker() const
{
    makePickers();
    return _calendarPicker;
}

TLProtectionLevelInspector *TLActionDetailsViewDelegate::protectionLevelPicker() const
{
    makePickers();
    return _protectionLevelPicker;
}

TLRepeatInspector *TLActionDetailsViewDelegate::repeatPicker() const
{
    makePickers();
    return _repeatPicker;
}

void TLActionDetailsViewDelegate::setHasFocus(bool focus)
{
    _hasFocus = focus;
}

void TLActionDetailsViewDelegate::setWidth(float width)
{
    _width = width;
}

void TLActionDetailsViewDelegate::setDisplayStyle(int style)
{
    _rowStyle = style;
}

void TLActionDetailsViewDelegate::setState(State state)
{
    if (state != IdleState)
        return;
    _currentIndex = QPersistentModelIndex();
    _editedIndex = QPersistentModelIndex();
}

void TLActionDetailsViewDelegate::setEditedIndex(const QModelIndex &index)
{
    _editedIndex = index;
}

void TLActionDetailsViewDelegate::setLayoutWidth(float width)
{
    _layoutWidth = width;
    _layoutInnerWidth = width - 5;
    _layoutFieldWidth = width - 5 - 150;
}

void TLActionDetailsViewDelegate::updateCommentLayout(const QString &text)
{
    const QRect measured = QFontMetrics(_commentFont).boundingRect(QRect(2 + 32, 33, int(_layoutWidth), 380),
                                                                   kCommentFlags, text);
    _commentBottom = float(measured.bottom() + 2);
    _commentLineTop = _commentBottom + 14;
}

bool TLActionDetailsViewDelegate::isEditedRow(const QModelIndex &index) const
{
    // The column does not count; the model does, since a row number of a
    // former model names another item.
    return _rowStyle != DashboardRowStyle && _editedIndex.isValid() && index.model() == _editedIndex.model()
        && index.row() == _editedIndex.row() && index.parent() == _editedIndex.parent();
}

QString TLActionDetailsViewDelegate::rowText(const QModelIndex &index, int column)
{
    if (!index.isValid())
        return QString();
    const QModelIndex cell = index.column() == column ? index : index.siblingAtColumn(column);
    return cell.data(Qt::DisplayRole).toString();
}

qint64 TLActionDetailsViewDelegate::noteSize(const QModelIndex &index)
{
    const QVariant size = index.isValid() ? index.data(ActionModel::NoteSizeRole) : QVariant();
    return size.isValid() ? size.toLongLong() : -1;
}

QString TLActionDetailsViewDelegate::shownComment(const QString &comment, int width, bool *cut) const
{
    // The box shows no more than its cap: a comment of megabytes is laid
    // out only as far as it fills the box and one line more, taking each
    // character to be at least two pixels wide (the narrowest letters and
    // marks of the comment font).
    const int lines = commentBoxHeightCap() / qMax(1, QFontMetrics(_commentFont).lineSpacing()) + 2;
    return ShownText::box(comment, lines, qMax(1, width) / 2 + 1, cut);
}

QRect TLActionDetailsViewDelegate::measureComment(const QString &comment, const QRect &measuringRect) const
{
    // The edited row's comment is measured for its size, its editor and
    // every paint: the last one is kept. Holding the text keeps its
    // characters where they are, so the same place means the same text.
    if (comment.constData() == _measuredComment.constData() && comment.size() == _measuredComment.size()
        && measuringRect == _measuredIn)
        return _measured;
    bool cut = false;
    const QString shown = shownComment(comment, measuringRect.width(), &cut);
    QRect box = QFontMetrics(_commentFont).boundingRect(measuringRect, kCommentFlags, shown + kSpareLine);
    // A cut comment fills the box, whatever its beginning measures.
    if (cut)
        box.setHeight(qMax(box.height(), commentBoxHeightCap() + 1));
    _measuredComment = comment;
    _measuredIn = measuringRect;
    _measured = box;
    return box;
}

QRect TLActionDetailsViewDelegate::commentBox(const QString &comment, const QRect &row, bool dashboard) const
{
    QRect box = measureComment(comment, ItemRowGeometry::commentMeasuringRect(row, dashboard));
    box.setHeight(qMin(box.height(), commentBoxHeightCap()));
    return box;
}

int TLActionDetailsViewDelegate::commentBoxHeightCap() const
{
    return int(_maxRowHeight) - kEditedRowExtraHeight;
}

QSize TLActionDetailsViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    float width = float(option.rect.width());
    if (width <= 0)
        width = _width - float(ItemRowGeometry::kIndentation * ItemRowGeometry::depthOf(index));
    float height = kRowHeight;
    if (isEditedRow(index)) {
        const QRect box = measureComment(rowText(index, ItemColumn::Comment),
                                         QRect(0, 0, int(width - kCommentWidthMargin), 380));
        height = float(box.height() + 35 + 20);
    }
    if (height > _maxRowHeight)
        height = _maxRowHeight;
    return QSize(int(width), int(height));
}

QFont TLActionDetailsViewDelegate::fontForType(int type)
{
    switch (type) {
    case 1:
        return FontWeight::arial(9, 75);
    case 3:
    case 4:
        return FontWeight::arial(8, 50);
    default:
        return FontWeight::arial(7, 50);
    }
}

void TLActionDetailsViewDelegate::paintContextTags(QPainter *painter, const QRect &rect,
                                                   const QList<QStringList> &tokens, bool selected)
{
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QFont font = fontForType(3);
    int x = rect.left() + 4;
    for (const QStringList &token : tokens) {
        // Measured against the strip's width, as the tags always were.
        if (x >= rect.width())
            break;
        if (token.size() < 3)
            continue;
        const QRect room(x, rect.top(), rect.width() - x, rect.height());
        // A selected row shows its tags in the hovered look, never the solid one.
        x += BWHelper::drawToken(painter, font, room, token.at(1), token.at(2), selected, false, 1).width() + 4;
    }
    painter->restore();
}

void TLActionDetailsViewDelegate::updateCalculations(QWidget *editor) const
{
    if (!editor)
        return;
    auto *start = editor->findChild<QLineEdit *>(QStringLiteral("dateLineEdit2"));
    auto *due = editor->findChild<QLineEdit *>(QStringLiteral("dateLineEdit3"));
    auto *repeat = editor->findChild<QLineEdit *>(QStringLiteral("repeatEdit"));
    auto *repeatLabel = editor->findChild<QLabel *>(QStringLiteral("repeatHRLabel"));
    if (start && due && repeat && repeatLabel)
        repeatLabel->setText(BWHelper::scheduleSummaryText(start->text(), repeat->text(), due->text()));

    auto *level = editor->findChild<QLineEdit *>(QStringLiteral("protectionLevelEdit"));
    auto *levelLabel = editor->findChild<QLabel *>(QStringLiteral("protectionLevelHRLabel"));
    if (level && levelLabel) {
        const int value = level->text().toInt(nullptr, 10);
        levelLabel->setText(QStringLiteral("L%1: %2").arg(value).arg(BWHelper::protectionLevelName(value)));
    }
}
