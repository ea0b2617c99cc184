/*
 * Opens a separate window for a title, note or location that is too long for the row's editor, and
 * stores the result in the item's row. Texts the row holds whole go straight into the window and
 * are written at once through setData. A long note opens as an empty, waiting window, is fetched
 * by readWholeNote and later stored by writeWholeNote, both answering through callbacks. The
 * window can outlive the row's editor, the view and the model, so the callbacks keep the item's
 * uid and guarded pointers and look the row up again at each save. _committing is held true around
 * the model changes so that setEditorData skips its refill.
 */
#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "ItemColumn.h"
#include "ItemEditorWidgets.h"
#include "LargeTextEditor.h"
#include "Logging.h"
#include "ShownText.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextEdit>

// Texts too long for the row's editor: edited in a window of their own.

namespace {

// Ties an editor field to its model column and to the noun used for it in the window's texts.
struct LongField
{
    // Must equal the object name createEditor gives the widget, or a press on that field opens
    // nothing.
    const char *name;
    int column;
    // Source text, translated by tr() at the point of use.
    const char *what;
};

// The macro just marks the words for translation; its context has to match the class whose tr()
// looks them up.
const LongField kLongFields[] = {
    { "titleLineEdit", ItemColumn::Name, QT_TRANSLATE_NOOP("TLActionDetailsViewDelegate", "title") },
    { "commentTextEdit", ItemColumn::Comment, QT_TRANSLATE_NOOP("TLActionDetailsViewDelegate", "note") },
    { "locationLineEdit", ItemColumn::Location, QT_TRANSLATE_NOOP("TLActionDetailsViewDelegate", "location") },
};

// The item row of uid in the list the view shows now (a reload replaces
// the model), else in the model the editor was opened on, if it lives.
// The item is written through the model that shows it.
QModelIndex itemRow(const QPointer<QAbstractItemView> &view, const QPointer<QAbstractItemModel> &opened,
                     const QString &uid, ActionModel **model)
{
    // The order gives the model shown now precedence. A destroyed view or model yields null here,
    // which the cast below passes on as null.
    for (QAbstractItemModel *candidate : { view ? view->model() : nullptr, opened.data() }) {
        auto *items = qobject_cast<ActionModel *>(candidate);
        const QModelIndex row = items ? items->indexForUID(uid) : QModelIndex();
        // *model is set together with a valid row and left untouched otherwise, so callers test
        // the row before using the model.
        if (row.isValid()) {
            *model = items;
            return row;
        }
    }
    return QModelIndex();
}

} // namespace

// Returns the window, or null when the field is not one of the long fields or no valid row is
// being edited.
LargeTextEditor *TLActionDetailsViewDelegate::openLargeText(QWidget *field) const
{
    const LongField *longField = nullptr;
    for (const LongField &candidate : kLongFields)
        if (field && field->objectName() == QLatin1String(candidate.name))
            longField = &candidate;
    if (!longField || !_editedIndex.isValid())
        return nullptr;
    // Taken now because _editedIndex may point to another row by the time the user saves.
    const QString uid = rowText(_editedIndex, ItemColumn::Uid);
    // A long note: the row holds its beginning, the window reads it whole.
    const qint64 wholeSize = longField->column == ItemColumn::Comment ? noteSize(_editedIndex) : -1;
    const QString text = wholeSize < 0 ? rowText(_editedIndex, longField->column) : QString();
    const QString what = tr(longField->what);
    const QString title = ShownText::line(rowText(_editedIndex, ItemColumn::Name), 60);

    // The frame lies on the view's viewport.
    QWidget *frame = field->parentWidget();
    // Climbs from field to frame to viewport to view. A missing step leaves view null, and itemRow
    // then relies on the opened model.
    QWidget *viewport = frame ? frame->parentWidget() : nullptr;
    const QPointer<QAbstractItemView> view =
        viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    const QPointer<QAbstractItemModel> opened = const_cast<QAbstractItemModel *>(_editedIndex.model());
    const int column = longField->column;
    const QPointer<TLActionDetailsViewDelegate> delegate = const_cast<TLActionDetailsViewDelegate *>(this);
    const QPointer<QWidget> shownIn = field;
    // Returns an empty string on success, otherwise the sentence that tells why the text was not
    // stored.
    const auto write = [view, opened, uid, column, delegate, shownIn](const QString &edited) -> QString {
        ActionModel *model = nullptr;
        const QModelIndex row = itemRow(view, opened, uid, &model);
        if (!row.isValid())
            return tr("the item is not in the list shown; show its list and save again.");
        {
            // An editor still open on the row keeps what the user has typed
            // in its other fields: only the field of this text follows.
            bool unused = false;
            // The rollback needs a bool to refer to, so a local one takes the place of the member
            // once the delegate is gone. It restores the earlier value when the block ends, also
            // on the early return.
            const QScopedValueRollback<bool> holdRefill(delegate ? delegate->_committing : unused, true);
            if (!model->setData(row.siblingAtColumn(column), edited, Qt::EditRole)) {
                qCWarning(lcViews) << "a long text was not stored for" << uid;
                return tr("the database did not take it.");
            }
        }
        // If the row's editor has been closed, shownIn is null, both casts fail and nothing is
        // refreshed.
        if (auto *comment = qobject_cast<QTextEdit *>(shownIn.data()))
            ItemEditorWidgets::showComment(comment, rowText(row, ItemColumn::Comment), noteSize(row));
        else if (auto *line = qobject_cast<QLineEdit *>(shownIn.data()))
            ItemEditorWidgets::showText(line, edited);
        return QString();
    };
    // Same item and column, same key: uid 42 and column 3 give "item/42/3", while another column
    // of that item gives a different one.
    const QString key = QStringLiteral("item/%1/%2").arg(uid).arg(column);
    // Passing both texts to one arg() call fills the places in a single pass, so a "%1" inside the
    // item's title is not taken for a placeholder.
    const QString windowTitle = tr("The %1 of “%2”").arg(what, title);
    const QString reason =
        tr("This %1 is too long to edit in the list (%2). It is edited here; Save writes it back whole.")
            .arg(what, wholeSize < 0 ? ShownText::lengthText(text) : ShownText::sizeText(wholeSize));
    if (wholeSize < 0)
        return LargeTextEditor::open(field, key, windowTitle, reason, text, write);

    // A long note is written off the GUI thread; the lists that show the row
    // then keep it.
    const auto writeNote = [view, opened, uid, delegate, shownIn](const QString &edited,
                                                                  const LargeTextEditor::Done &done) {
        ActionModel *model = nullptr;
        // Each outcome, here and in the callback below, has to end in done, which carries the
        // result back to the window.
        if (!itemRow(view, opened, uid, &model).isValid()) {
            done(tr("the item is not in the list shown; show its list and save again."));
            return;
        }
        // The model may be replaced and deleted before the write finishes, hence the guarded
        // pointer.
        const QPointer<ActionModel> writer(model);
        model->writeWholeNote(uid, edited, [view, opened, uid, delegate, shownIn, done, writer](
                                               bool stored, const ActionModel::HeldNote &held) {
            if (!stored) {
                qCWarning(lcViews) << "a long note was not stored for" << uid;
                done(tr("the database did not take it."));
                return;
            }
            // Looked up a second time, since the list may have been reloaded during the write.
            ActionModel *shownBy = nullptr;
            const QModelIndex row = itemRow(view, opened, uid, &shownBy);
            {
                bool unused = false;
                const QScopedValueRollback<bool> holdRefill(delegate ? delegate->_committing : unused, true);
                // If a reload has put another model in the view, both models take the note; if it
                // is still the same one, it takes the note once, below.
                if (writer && writer != shownBy)
                    writer->takeStoredNote(uid, held);
                if (shownBy)
                    shownBy->takeStoredNote(uid, held);
            }
            // The note is stored even if its row can no longer be found; then just the field's
            // refresh is skipped.
            if (auto *comment = qobject_cast<QTextEdit *>(shownIn.data()); comment && row.isValid())
                ItemEditorWidgets::showComment(comment, rowText(row, ItemColumn::Comment), noteSize(row));
            done(QString());
        });
    };
    bool awaiting = false;
    LargeTextEditor *editor = LargeTextEditor::openAwaiting(field, key, windowTitle, reason, writeNote, &awaiting);
    const auto *items = qobject_cast<const ActionModel *>(opened.data());
    // A window that is not waiting for a text is returned as it is, without a read that would
    // deliver one.
    if (!awaiting)
        return editor;
    if (!items) {
        editor->tellUnread(tr("the list is no longer shown."));
        return editor;
    }
    // The answer may arrive after the user has closed the window.
    const QPointer<LargeTextEditor> window(editor);
    items->readWholeNote(editor, uid, [window](bool ok, const QString &note) {
        if (!window)
            return;
        if (ok)
            window->takeText(note);
        else
            window->tellUnread(tr("the database did not give it."));
    });
    return editor;
}
