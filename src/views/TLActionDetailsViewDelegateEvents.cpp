#include "TLActionDetailsViewDelegate.h"

#include "Logging.h"
#include "TLCalendarInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"

#include <QEvent>
#include <QWidget>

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
}

bool TLActionDetailsViewDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (object->isWidgetType() && event->type() == QEvent::MouseButtonPress && closesPickersOnPress(object))
        closeAllPickers();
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
    _calendarPicker->hide();
    _protectionLevelPicker->hide();
    _repeatPicker->hide();
    Q_EMIT closeContextPickers();
}

void TLActionDetailsViewDelegate::setItemCountForContextUIDChanged(QString contextUID)
{
    Q_EMIT itemCountForContextUIDChanged(contextUID);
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
