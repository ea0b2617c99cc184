#include "BWStyledItemDelegate.h"

#include "BWTagLabel.h"
#include "FontWeight.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "RunStatusMark.h"

#include <QLineEdit>
#include <QPainter>

BWStyledItemDelegate::BWStyledItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_badge(std::make_unique<BWTagLabel>(nullptr))
{
    // One colour for all three stops: a flat badge.
    const QColor flat(156, 169, 199);
    m_badge->setColors(flat, flat, flat);
    m_badge->setTagStyle(1);
}

BWStyledItemDelegate::~BWStyledItemDelegate() = default;

void BWStyledItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);

    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                            | QPainter::TextAntialiasing);
    const int count = ProjectRowText::number(index, ProjectColumn::Count);
    const int light = ProjectRowText::number(index, ProjectColumn::Status);
    const int run = ProjectRowText::number(index, ProjectColumn::RunStatus);
    const QRect row = option.rect;

    if (count > 0 || light > 0) {
        const QPixmap badge = m_badge->badgePixmap(count, light);
        const int x = row.right() - 3 - badge.width();
        const int y = row.top() + row.height() / 2 - badge.height() / 2;
        painter->drawPixmap(x, y, badge);
    }
    if (run > 0)
        RunStatusMark::draw(painter, row.topLeft(), run);
    painter->restore();
}

QWidget *BWStyledItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    Q_UNUSED(option)
    if (!index.isValid())
        return nullptr;
    const QString type = ProjectRowText::type(index);
    // Lists and section headers keep their names.
    if (type != ProjectNodeType::Context && type != ProjectNodeType::Project)
        return nullptr;
    auto *editor = new QLineEdit(parent);
    editor->setFont(FontWeight::arial(8, 1));
    editor->setStyleSheet(QStringLiteral("margin: 0px; border-width: 0px; padding-top: 1px; "
                                         "padding-left: 2px; background-color: white"));
    return editor;
}

void BWStyledItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    lineEdit->setText(index.data(Qt::EditRole).toString());
}

void BWStyledItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                        const QModelIndex &index) const
{
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    if (!lineEdit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Unchanged and empty names go to the model as well: it decides. A
    // refused name leaves the row as stored.
    if (!model->setData(index, lineEdit->text(), Qt::EditRole))
        RefusedWriteNotice::tell(lineEdit);
}

void BWStyledItemDelegate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QLineEdit *>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
