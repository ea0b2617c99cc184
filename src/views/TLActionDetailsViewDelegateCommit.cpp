#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ContextTokenDiff.h"
#include "ItemColumn.h"
#include "Logging.h"

#include <QLineEdit>
#include <QTextEdit>

// Writing the inline editor back to the item model.

namespace {

QString fieldText(const QWidget *editor, const char *name)
{
    const auto *edit = editor->findChild<QLineEdit *>(QLatin1String(name));
    return edit ? edit->text() : QString();
}

bool hasField(const QWidget *editor, const char *name)
{
    return editor->findChild<QLineEdit *>(QLatin1String(name)) != nullptr;
}

// The stored review date for the review field's text, or an empty text
// when the field reads no date. The field shows a display form with a
// two-digit year: when it still shows the form of a known stored date
// (the item's own or a picked one), that date is taken as it was stored.
QString storedReviewDate(const QWidget *editor, const QString &typed, bool *readable)
{
    *readable = true;
    if (typed.isEmpty())
        return QString();
    const auto *review = editor->findChild<QLineEdit *>(QStringLiteral("dateLineEdit"));
    const QString known = review ? review->property("storedReviewDate").toString() : QString();
    if (!known.isEmpty() && BWHelper::storedToDisplayString(known) == typed)
        return BWHelper::dateTimeToStoredString(BWHelper::dateTimeFromStoredString(known));
    const QString normalized = BWHelper::normalizeDateTimeInput(typed);
    *readable = !normalized.isEmpty();
    return normalized;
}

// Progress as written: a number, 0 for an empty field, clamped to 0-100;
// false for text that is not a number.
bool readProgress(const QString &text, int *progress)
{
    if (text.trimmed().isEmpty()) {
        *progress = 0;
        return true;
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    *progress = qBound(0, value, 100);
    return true;
}

} // namespace

void TLActionDetailsViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
    if (!editor || !model || !index.isValid())
        return;
    const QString uid = rowText(index, ItemColumn::Uid);
    const auto cell = [&index](int column) {
        return index.column() == column ? index : index.siblingAtColumn(column);
    };
    // Writes one field when the editor's value differs from the row's.
    const auto writeIfChanged = [&](int column, const QString &editorValue, const QString &currentValue,
                                    const QVariant &value) {
        if (editorValue != currentValue)
            model->setData(cell(column), value, Qt::EditRole);
    };

    // A text field stored as it stands.
    const auto copyText = [&](const char *name, int column) {
        if (!hasField(editor, name))
            return;
        const QString text = fieldText(editor, name);
        writeIfChanged(column, text, rowText(index, column), text);
    };

    copyText("titleLineEdit", ItemColumn::Name);
    if (const auto *comment = editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit"))) {
        const QString text = comment->toPlainText();
        writeIfChanged(ItemColumn::Comment, text, rowText(index, ItemColumn::Comment), text);
    }
    if (hasField(editor, "dateLineEdit")) {
        const QString typed = fieldText(editor, "dateLineEdit");
        if (typed != BWHelper::storedToDisplayString(rowText(index, ItemColumn::ReviewDt))) {
            bool readable = false;
            const QString stored = storedReviewDate(editor, typed, &readable);
            if (!readable)
                qCWarning(lcViews) << "not a date, the review date stays:" << typed;
            else
                model->setData(cell(ItemColumn::ReviewDt), stored.isEmpty() ? QString() : stored, Qt::EditRole);
        }
    }
    copyText("dateLineEdit2", ItemColumn::StartDt);
    copyText("dateLineEdit3", ItemColumn::EndDt);
    if (hasField(editor, "durationLineEdit")) {
        const QString typed = fieldText(editor, "durationLineEdit");
        writeIfChanged(ItemColumn::Duration, typed,
                       BWHelper::durationDisplayText(rowText(index, ItemColumn::Duration), true),
                       BWHelper::normalizeDurationInput(typed));
    }
    if (hasField(editor, "protectionLevelEdit")) {
        const int level = fieldText(editor, "protectionLevelEdit").toInt(nullptr, 10);
        const int current = rowText(index, ItemColumn::ProtectionLevel).toInt(nullptr, 10);
        if (level != current)
            model->setData(cell(ItemColumn::ProtectionLevel), level, Qt::EditRole);
    }
    copyText("repeatEdit", ItemColumn::Repeat);
    copyText("locationLineEdit", ItemColumn::Location);
    if (hasField(editor, "progressLineEdit")) {
        const QString typed = fieldText(editor, "progressLineEdit");
        int progress = 0;
        if (!readProgress(typed, &progress))
            qCWarning(lcViews) << "not a number, the progress stays:" << typed;
        else if (progress != rowText(index, ItemColumn::ProgressPercent).toInt(nullptr, 10))
            model->setData(cell(ItemColumn::ProgressPercent), progress, Qt::EditRole);
    }

    auto *items = qobject_cast<ActionModel *>(const_cast<QAbstractItemModel *>(index.model()));
    const auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"));
    if (!items || !contexts)
        return;
    const ContextTokenDiff diff =
        ContextTokenDiff::between(items->getContextTokenListForUID(uid), contexts->tokenList());
    // Removed links go first: a context whose role changed is linked once,
    // and adding before removing would skip the new link as a duplicate.
    for (const QStringList &token : diff.removed)
        items->removeContextFromItem(token.at(0), uid, token.value(1));
    for (const QStringList &token : diff.added)
        items->addContextToItem(token.at(0), uid, token.value(1));

    if (contexts->hasCreatedContext()) {
        Q_EMIT const_cast<TLActionDetailsViewDelegate *>(this)->contextModelInvalidated();
        Q_EMIT const_cast<TLActionDetailsViewDelegate *>(this)->scopeBarNeedsReloadForContexts();
        return;
    }
    auto *delegate = const_cast<TLActionDetailsViewDelegate *>(this);
    for (const QStringList &token : diff.added)
        Q_EMIT delegate->itemCountForContextUIDChanged(token.at(0));
    for (const QStringList &token : diff.removed)
        Q_EMIT delegate->itemCountForContextUIDChanged(token.at(0));
    if (!diff.isEmpty())
        Q_EMIT delegate->scopeBarNeedsReloadForContexts();
}

void TLActionDetailsViewDelegate::updateRepeatString(QString update)
{
    Q_UNUSED(update)
    Q_EMIT updateCalculationsRequested();
}
