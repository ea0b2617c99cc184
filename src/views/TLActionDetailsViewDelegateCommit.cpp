#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "BWHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ContextTokenDiff.h"
#include "ItemColumn.h"
#include "ItemEditorWidgets.h"
#include "Logging.h"
#include "RefusedWriteNotice.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextEdit>

#include <algorithm>

// Writing the inline editor back to the item model.

namespace {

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

// Whether the duration normaliser reads every word of the text: days
// ("2d"), hours or "h:m" or "d:h:m" with an optional "h", or nothing. It
// reads anything else ("45m", "1.5") as no time at all.
bool isReadableDuration(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^(\\d+d|\\d+(:\\d+){0,2}h?)?$"));
    const QStringList words = text.split(QLatin1Char(' '));
    return std::all_of(words.cbegin(), words.cend(),
                       [](const QString &w) { return word.match(w).hasMatch(); });
}

} // namespace

// Everything the editor shows, read before the first write: every write
// announces a change of the row, and the view may refill the editor then.
struct TLActionDetailsViewDelegate::EditorValues
{
    bool hasTitle = false, hasReview = false, hasStart = false, hasDue = false, hasDuration = false;
    bool hasLevel = false, hasRepeat = false, hasLocation = false, hasProgress = false, hasComment = false;
    QString title, comment, review, start, due, duration, level, repeat, location, progress;
    QString storedReview; // the review date behind the field's display form, read with it
    bool reviewReadable = true;
    const BWTokenizedLineEdit *contexts = nullptr;
    QList<QStringList> tokens;
    bool createdContext = false;
};

namespace {

// A field that shows a shortened text is never read back: the text it
// stands for is written from its own window, whole.
void readField(const QWidget *editor, const char *name, bool *has, QString *text)
{
    const auto *edit = editor->findChild<QLineEdit *>(QLatin1String(name));
    *has = edit && !ItemEditorWidgets::isShortened(edit);
    *text = *has ? edit->text() : QString();
}

TLActionDetailsViewDelegate::EditorValues readEditor(const QWidget *editor)
{
    TLActionDetailsViewDelegate::EditorValues v;
    readField(editor, "titleLineEdit", &v.hasTitle, &v.title);
    const auto *comment = editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit"));
    if (comment && !ItemEditorWidgets::isShortened(comment)) {
        v.hasComment = true;
        v.comment = ItemEditorWidgets::commentText(comment);
    }
    readField(editor, "dateLineEdit", &v.hasReview, &v.review);
    if (v.hasReview)
        v.storedReview = storedReviewDate(editor, v.review, &v.reviewReadable);
    readField(editor, "dateLineEdit2", &v.hasStart, &v.start);
    readField(editor, "dateLineEdit3", &v.hasDue, &v.due);
    readField(editor, "durationLineEdit", &v.hasDuration, &v.duration);
    readField(editor, "protectionLevelEdit", &v.hasLevel, &v.level);
    readField(editor, "repeatEdit", &v.hasRepeat, &v.repeat);
    readField(editor, "locationLineEdit", &v.hasLocation, &v.location);
    readField(editor, "progressLineEdit", &v.hasProgress, &v.progress);
    v.contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"));
    if (v.contexts) {
        v.tokens = v.contexts->tokenList();
        v.createdContext = v.contexts->hasCreatedContext();
    }
    return v;
}

} // namespace

void TLActionDetailsViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
    if (!editor || !model || !index.isValid())
        return;
    const EditorValues v = readEditor(editor);
    // The counts leave out an item behind a level: they are read again once
    // its new level is written, not when it is picked.
    const bool levelChanges = v.hasLevel
        && v.level.toInt(nullptr, 10) != rowText(index, ItemColumn::ProtectionLevel).toInt(nullptr, 10);
    // By uid: the click that ends the editor may have taken the row's
    // selection by the time the counts are read.
    const QString uid = rowText(index, ItemColumn::Uid);
    bool refused = false;
    {
        // The editor stays as the user left it while its values are
        // written: a save that keeps it open must not refill it or move
        // the focus.
        const QScopedValueRollback<bool> holdRefill(_committing, true);
        refused = !writeEditorValues(v, model, index);
    }
    // What the user typed is written (or refused): the row may fill it again.
    if (auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit")))
        title->setModified(false);
    if (levelChanges)
        Q_EMIT const_cast<TLActionDetailsViewDelegate *>(this)->protectionLevelChanged(uid);
    if (!refused)
        return;
    // The model read every refused row again: the open editor shows what
    // is stored too, and the user is told once for the whole commit.
    const QPersistentModelIndex row(index);
    if (row.isValid())
        setEditorData(editor, row);
    RefusedWriteNotice::tell(editor);
}

bool TLActionDetailsViewDelegate::writeEditorValues(const EditorValues &v, QAbstractItemModel *model,
                                                    const QModelIndex &index) const
{
    bool written = true;
    const QPersistentModelIndex row(index);
    const QString uid = rowText(row, ItemColumn::Uid);
    const auto cell = [&row](int column) {
        return row.column() == column ? QModelIndex(row) : row.sibling(row.row(), column);
    };
    const auto write = [&](int column, const QVariant &value) {
        if (!model->setData(cell(column), value, Qt::EditRole))
            written = false;
    };
    // Writes one field when the editor's value differs from the row's.
    const auto writeIfChanged = [&](int column, const QString &editorValue, const QString &currentValue,
                                    const QVariant &value) {
        if (row.isValid() && editorValue != currentValue)
            write(column, value);
    };
    const auto copyText = [&](bool has, const QString &text, int column) {
        if (has)
            writeIfChanged(column, text, rowText(row, column), text);
    };

    copyText(v.hasTitle, v.title, ItemColumn::Name);
    copyText(v.hasComment, v.comment, ItemColumn::Comment);
    if (v.hasReview && row.isValid()
        && v.review != BWHelper::storedToDisplayString(rowText(row, ItemColumn::ReviewDt))) {
        if (!v.reviewReadable)
            qCWarning(lcViews) << "not a date, the review date stays:" << v.review;
        else
            write(ItemColumn::ReviewDt, v.storedReview.isEmpty() ? QString() : v.storedReview);
    }
    copyText(v.hasStart, v.start, ItemColumn::StartDt);
    copyText(v.hasDue, v.due, ItemColumn::EndDt);
    if (v.hasDuration) {
        const QString current = BWHelper::durationDisplayText(rowText(row, ItemColumn::Duration), true);
        if (v.duration != current && !isReadableDuration(v.duration))
            qCWarning(lcViews) << "not a duration, the duration stays:" << v.duration;
        else
            writeIfChanged(ItemColumn::Duration, v.duration, current, BWHelper::normalizeDurationInput(v.duration));
    }
    if (v.hasLevel) {
        const int level = v.level.toInt(nullptr, 10);
        const int current = rowText(row, ItemColumn::ProtectionLevel).toInt(nullptr, 10);
        if (row.isValid() && level != current)
            write(ItemColumn::ProtectionLevel, level);
    }
    copyText(v.hasRepeat, v.repeat, ItemColumn::Repeat);
    copyText(v.hasLocation, v.location, ItemColumn::Location);
    if (v.hasProgress) {
        int progress = 0;
        if (!readProgress(v.progress, &progress))
            qCWarning(lcViews) << "not a number, the progress stays:" << v.progress;
        else if (row.isValid() && progress != rowText(row, ItemColumn::ProgressPercent).toInt(nullptr, 10))
            write(ItemColumn::ProgressPercent, progress);
    }

    auto *items = qobject_cast<ActionModel *>(const_cast<QAbstractItemModel *>(index.model()));
    if (!items || !v.contexts || uid.isEmpty())
        return written;
    const ContextTokenDiff diff = ContextTokenDiff::between(items->getContextTokenListForUID(uid), v.tokens);
    // Removed links go first: a context whose role changed is linked once,
    // and adding before removing would skip the new link as a duplicate.
    for (const QStringList &token : diff.removed)
        written = items->removeContextFromItem(token.at(0), uid, token.value(1)) && written;
    for (const QStringList &token : diff.added)
        written = items->addContextToItem(token.at(0), uid, token.value(1)) && written;

    auto *delegate = const_cast<TLActionDetailsViewDelegate *>(this);
    if (v.createdContext) {
        Q_EMIT delegate->contextModelInvalidated();
        Q_EMIT delegate->scopeBarNeedsReloadForContexts();
        return written;
    }
    for (const QStringList &token : diff.added)
        Q_EMIT delegate->itemCountForContextUIDChanged(token.at(0));
    for (const QStringList &token : diff.removed)
        Q_EMIT delegate->itemCountForContextUIDChanged(token.at(0));
    if (!diff.isEmpty())
        Q_EMIT delegate->scopeBarNeedsReloadForContexts();
    return written;
}

void TLActionDetailsViewDelegate::updateRepeatString(QString update)
{
    Q_UNUSED(update)
    Q_EMIT updateCalculationsRequested();
}
