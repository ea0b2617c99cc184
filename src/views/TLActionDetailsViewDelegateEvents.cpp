#include "TLActionDetailsViewDelegate.h"

#include "BWTokenizedLineEdit.h"
#include "ContextModel.h"
#include "ItemEditorWidgets.h"
#include "Logging.h"
#include "TLCalendarInspector.h"
#include "TLContextInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

// The inline editor's events, the pickers' closing and the small slots.

namespace {
// Fields whose press closes every open picker.
bool closesPickersOnPress(const QObject *object)
{
    static const QStringList names = { QStringLiteral("titleLineEdit"),    QStringLiteral("contextLineEdit"),
                                       QStringLiteral("commentTextEdit"),  QStringLiteral("dateLineEdit"),
                                       QStringLiteral("durationLineEdit"), QStringLiteral("locationLineEdit"),
                                       QStringLiteral("progressLineEdit") };
    if (names.contains(object->objectName()))
        return true;
    // The comment's viewport receives the presses into the comment.
    return object->parent() && object->parent()->objectName() == QLatin1String("commentTextEdit");
}

// The field whose shortened text a press into object (the field, or the
// comment's viewport) stands for.
QWidget *shortenedField(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (ItemEditorWidgets::isShortened(widget))
        return widget;
    QWidget *parent = widget->parentWidget();
    if (parent && parent->objectName() == QLatin1String("commentTextEdit") && ItemEditorWidgets::isShortened(parent))
        return parent;
    return nullptr;
}

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}

bool TLActionDetailsViewDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (object->isWidgetType() && event->type() == QEvent::MouseButtonPress && closesPickersOnPress(object))
        closeAllPickers();
    // A text too long to edit here opens in a window of its own: at a
    // press into its field, and at Enter in the comment.
    const bool opens = event->type() == QEvent::MouseButtonPress
        || (isEnter(event) && object->objectName() == QLatin1String("commentTextEdit"));
    if (opens) {
        if (QWidget *field = shortenedField(object)) {
            openLargeText(field);
            return true;
        }
    }
    if (object->objectName() == QLatin1String("editorframe"))
        return QStyledItemDelegate::eventFilter(object, event);
    return false;
}

bool TLActionDetailsViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The tree handles every click and key on a row itself.
    Q_UNUSED(event)
    Q_UNUSED(model)
    Q_UNUSED(option)
    Q_UNUSED(index)
    return false;
}

void TLActionDetailsViewDelegate::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::keyPressEvent(QKeyEvent*)";
}

void TLActionDetailsViewDelegate::focusInEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::focusInEvent(QFocusEvent*)";
}

void TLActionDetailsViewDelegate::focusOutEvent(QFocusEvent *event)
{
    Q_UNUSED(event)
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::focusOutEvent(QFocusEvent*)";
}

void TLActionDetailsViewDelegate::commitAndCloseEditor()
{
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::commitAndCloseEditor()";
    if (hasPickers())
        _calendarPicker->hide();
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TLActionDetailsViewDelegate::closeAllPickers()
{
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::closeAllPickers()";
    if (hasPickers()) {
        _calendarPicker->hide();
        _protectionLevelPicker->hide();
        _repeatPicker->hide();
    }
    Q_EMIT closeContextPickers();
}

void TLActionDetailsViewDelegate::setItemCountForContextUIDChanged(QString contextUID)
{
    if (auto *contexts = qobject_cast<BWTokenizedLineEdit *>(sender()))
        followPickedLink(contexts, contextUID);
    Q_EMIT itemCountForContextUIDChanged(contextUID);
}

void TLActionDetailsViewDelegate::followPickedLink(BWTokenizedLineEdit *contexts, const QString &contextUID)
{
    // The picker has written the item's link to the context itself; the
    // field shows it as the picker left it (one link to a context, in the
    // role picked), so that the editor's commit does not undo it.
    const TLContextInspector *picker = contexts->contextPicker();
    const ContextModel *links = picker ? picker->contextModel() : nullptr;
    if (!links)
        return;
    QList<QStringList> tokens = contexts->tokenList();
    tokens.erase(std::remove_if(tokens.begin(), tokens.end(),
                                [&contextUID](const QStringList &token) { return token.value(0) == contextUID; }),
                 tokens.end());
    for (int row = 0; row < links->rowCount(); ++row) {
        const QModelIndex at = links->index(row, ContextModel::Uid);
        if (at.data(Qt::EditRole).toString() != contextUID || !at.data(ContextModel::IsSelectedRole).toBool())
            continue;
        tokens.append({ contextUID, picker->contextType(),
                        at.siblingAtColumn(ContextModel::Subject).data(Qt::EditRole).toString() });
        break;
    }
    contexts->setTokenList(tokens);
}

void TLActionDetailsViewDelegate::checkEditorInput()
{
    // Nothing to check while typing; the commit reads every field.
}

void TLActionDetailsViewDelegate::contextPickerTriggered(TLPickerPopOver *picker)
{
    Q_UNUSED(picker)
    qCDebug(lcViews) << "void TLActionDetailsViewDelegate::contextPickerTriggered(TLPickerPopOver*)";
    // The picker writes links itself: the editor's other changes are saved first.
    Q_EMIT updateSaveStateRequested();
}
