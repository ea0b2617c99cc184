#include "TLActionDetailsViewDelegate.h"

// Writing the inline editor back to the item model.

void TLActionDetailsViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
    // filled in with the inline editor
    Q_UNUSED(editor)
    Q_UNUSED(model)
    Q_UNUSED(index)
}

void TLActionDetailsViewDelegate::updateRepeatString(QString update)
{
    // filled in with the inline editor
    Q_UNUSED(update)
}
