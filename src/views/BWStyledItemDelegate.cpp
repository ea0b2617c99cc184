/*
 * Draws the rows of the project tree and takes their names through editing. paint() lets the style
 * draw the row, then lays the badge and the run mark over it from numbers read through the index.
 * createEditor() picks one of two ways to edit: a line edit, which setEditorData() fills and
 * setModelData() writes back, or openLongName(), whose window gets a function that does the
 * writing. Either way the model's setData() decides, and a refusal is reported.
 */
#include "BWStyledItemDelegate.h"

#include "BWTagLabel.h"
#include "FontWeight.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ProjectRowText.h"
#include "RefusedWriteNotice.h"
#include "RunStatusMark.h"
#include "ShownText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

// The badge widget has no parent, so the unique_ptr alone owns it; one instance serves all rows.
BWStyledItemDelegate::BWStyledItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_badge(std::make_unique<BWTagLabel>(nullptr))
{
    // One colour for all three stops: a flat badge.
    const QColor flat(156, 169, 199);
    m_badge->setColors(flat, flat, flat);
    m_badge->setTagStyle(1);
}

// Defined here because the header only forward-declares BWTagLabel, and the unique_ptr needs the
// complete type to delete it.
BWStyledItemDelegate::~BWStyledItemDelegate() = default;

void BWStyledItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The standard row, with no more of the name than a row can show.
    QStyleOptionViewItem shown(option);
    // Fills in the text from the model, so it must run before the text is shortened or it would
    // overwrite the short form.
    initStyleOption(&shown, index);
    shown.text = ShownText::line(shown.text);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, option.widget);

    // Saved so that the render hints do not carry over to whatever is drawn next with this
    // painter.
    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing
                            | QPainter::TextAntialiasing);
    const int count = ProjectRowText::number(index, ProjectColumn::Count);
    const int light = ProjectRowText::number(index, ProjectColumn::Status);
    const int run = ProjectRowText::number(index, ProjectColumn::RunStatus);
    const QRect row = option.rect;

    // Either number is enough: a row with a status but a count of 0 still gets its badge.
    if (count > 0 || light > 0) {
        const QPixmap badge = m_badge->badgePixmap(count, light);
        // Three pixels off the right edge and centred in height. For a row at (0, 40) sized 200 x
        // 20 and a badge of 30 x 14, x is 199 - 3 - 30 = 166 and y is 40 + 10 - 7 = 43.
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
    // Read from the edit role, because the text paint() shows may be cut.
    const QString name = index.data(Qt::EditRole).toString();
    if (!ShownText::editsInPlace(name)) {
        // The window does the editing, so null is returned to keep the view from opening a line
        // edit as well.
        openLongName(parent, index, name);
        return nullptr;
    }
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
    // A row filled again while it is edited (its count changed, a queued
    // write came in) keeps what the user typed, and the selection of a
    // name not typed over yet.
    const QString stored = index.data(Qt::EditRole).toString();
    if (lineEdit->isModified() || lineEdit->text() == stored)
        return;
    // setText() clears the modified flag, so a field just filled counts as untouched and still
    // follows a later change of the stored name.
    lineEdit->setText(stored);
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

void BWStyledItemDelegate::openLongName(QWidget *viewport, const QModelIndex &index, const QString &name) const
{
    // Uid and kind are read now, while the index is valid; the write may happen much later and
    // finds its row by uid.
    const QString uid = ProjectRowText::uid(index);
    const bool context = ProjectRowText::type(index) == ProjectNodeType::Context;
    // View and model may be destroyed while the window is open; the guarded pointers then turn
    // null and the write skips them.
    const QPointer<QAbstractItemView> view =
        viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    const QPointer<QAbstractItemModel> opened = const_cast<QAbstractItemModel *>(index.model());
    // Written to the row of the uid in the tree's model of the moment: a
    // reload replaces the model.
    const auto write = [view, opened, uid](const QString &edited) -> QString {
        // The view's present model is tried first, then the one the window was opened from. The
        // first that knows the uid decides: a write it refuses is not tried on the other.
        for (QAbstractItemModel *candidate : { view ? view->model() : nullptr, opened.data() }) {
            auto *projects = qobject_cast<ProjectModel *>(candidate);
            const QModelIndex row = projects ? projects->indexForUID(uid) : QModelIndex();
            if (!row.isValid())
                continue;
            if (!projects->setData(row, edited, Qt::EditRole)) {
                qCWarning(lcViews) << "a long name was not stored for" << uid;
                return tr("the database did not take it.");
            }
            // An empty string stands for success; the other returns give the reason in words.
            return QString();
        }
        return tr("it is no longer in the project tree.");
    };
    const QString what = context ? tr("context") : tr("project");
    LargeTextEditor::open(viewport, QStringLiteral("name/%1").arg(uid),
                          tr("The name of a %1").arg(what),
                          tr("The name of this %1 is too long to edit in the list (%2). It is edited here; Save "
                             "writes it back whole.")
                              .arg(what, ShownText::lengthText(name)),
                          name, write);
}

// Works only as a slot connected to a line edit's signal: called directly, sender() is null and
// nothing happens.
void BWStyledItemDelegate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QLineEdit *>(sender());
    if (!editor)
        return;
    // The commit comes first because closing makes the view let go of the editor, and its text
    // with it.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
