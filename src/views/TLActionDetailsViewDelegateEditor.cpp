#include "TLActionDetailsViewDelegate.h"

#include <QEvent>

// The inline editor: building, filling, placing and watching its fields,
// and closing the pickers.

QWidget *TLActionDetailsViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    // filled in with the inline editor
    Q_UNUSED(parent)
    Q_UNUSED(option)
    Q_UNUSED(index)
    return nullptr;
}

void TLActionDetailsViewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // filled in with the inline editor
    Q_UNUSED(editor)
    Q_UNUSED(index)
}

void TLActionDetailsViewDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    // filled in with the inline editor
    Q_UNUSED(editor)
    Q_UNUSED(option)
    Q_UNUSED(index)
}

bool TLActionDetailsViewDelegate::eventFilter(QObject *object, QEvent *event)
{
    // filled in with the inline editor
    Q_UNUSED(object)
    Q_UNUSED(event)
    return false;
}

bool TLActionDetailsViewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // filled in with the inline editor
    Q_UNUSED(event)
    Q_UNUSED(model)
    Q_UNUSED(option)
    Q_UNUSED(index)
    return false;
}

void TLActionDetailsViewDelegate::keyPressEvent(QKeyEvent *event)
{
    // filled in with the inline editor
    Q_UNUSED(event)
}

void TLActionDetailsViewDelegate::focusInEvent(QFocusEvent *event)
{
    // filled in with the inline editor
    Q_UNUSED(event)
}

void TLActionDetailsViewDelegate::focusOutEvent(QFocusEvent *event)
{
    // filled in with the inline editor
    Q_UNUSED(event)
}

void TLActionDetailsViewDelegate::commitAndCloseEditor()
{
    // filled in with the inline editor
}

void TLActionDetailsViewDelegate::closeAllPickers()
{
    // filled in with the inline editor
}

void TLActionDetailsViewDelegate::setItemCountForContextUIDChanged(QString contextUID)
{
    // filled in with the inline editor
    Q_UNUSED(contextUID)
}

void TLActionDetailsViewDelegate::checkEditorInput()
{
    // filled in with the inline editor
}

void TLActionDetailsViewDelegate::contextPickerTriggered(TLPickerPopOver *picker)
{
    // filled in with the inline editor
    Q_UNUSED(picker)
}
