/*
 * Builds the in-row editor as one frame of child widgets, fills them from the edited row and
 * places them below and beside the row's comment. The widgets are tied together by object name:
 * createEditor names them, and setEditorData, updateEditorGeometry and placeEditorFields find them
 * again by that name, so a rename must be made in each place. The calendar, repeat and protection
 * level pickers belong to the delegate and are handed the current frame's line edits, some of them
 * hidden fields that carry a value and are not placed. createEditor must run first, since the
 * other methods work on the frame it returns.
 */
#include "TLActionDetailsViewDelegate.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "BWHelper.h"
#include "BWTokenizedLineEdit.h"
#include "ItemColumn.h"
#include "ItemEditorWidgets.h"
#include "TLCalendarInspector.h"
#include "TLProtectionLevelInspector.h"
#include "TLRepeatInspector.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

#include <functional>

// The inline editor: building, filling and placing its fields.

using namespace ItemEditorWidgets;

namespace {

// The review date's stored text behind the display form the field shows;
// read back at commit instead of the display form's two-digit year.
const char *const kStoredReviewDate = "storedReviewDate";
// Set on the editor frame once it has been placed.
const char *const kPlaced = "editorPlaced";

// Releases the pickers when the editor that uses them goes away.
class PickerRelease : public QObject
{
public:
    // Being a child of the frame ties this object's life to it: Qt deletes children with their
    // parent, so nobody has to delete it or call the release by hand.
    PickerRelease(QFrame *frame, const std::function<void()> &release)
        : QObject(frame)
        , m_release(release)
    {
    }
    // Runs while the frame is being torn down, whichever way it goes, so the callback may compare
    // the frame's address but must not use the frame as a widget.
    ~PickerRelease() override { m_release(); }

private:
    std::function<void()> m_release;
};

} // namespace

// Creates and wires the widgets without values; setEditorData supplies those. The frame belongs to
// parent, and the children belong to the frame.
QWidget *TLActionDetailsViewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    _editedIndex = index;
    // Must come before the picker pointers are used below, in the connect call and in the
    // setLineEdit calls.
    makePickers();

    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    frame->setObjectName(QStringLiteral("editorframe"));
    frame->setPalette(transparentPalette(frame->palette()));
    // The frame covers the row's rectangle, so its children are placed in coordinates that start
    // at the row's top left corner.
    frame->setGeometry(option.rect);

    // Qt declares createEditor const, but slots and event filters need a non-const receiver.
    auto *delegate = const_cast<TLActionDetailsViewDelegate *>(this);

    QLineEdit *title = addField(frame, QStringLiteral("titleLineEdit"), QStringLiteral("Title"), _titleFont,
                                titleStyleSheet());
    title->setPalette(transparentPalette(title->palette()));

    auto *contexts = new BWTokenizedLineEdit(frame);
    contexts->setObjectName(QStringLiteral("contextLineEdit"));
    contexts->setFrame(false);
    contexts->setPlaceholderText(QStringLiteral("Contexts"));
    contexts->setFont(fontForType(3));
    contexts->setTextMargins(0, 0, 0, 0);
    contexts->setContentsMargins(1, 0, 0, 0);
    contexts->setAttribute(Qt::WA_OpaquePaintEvent);
    contexts->setStyleSheet(titleStyleSheet());
    // These connections form a loop through the delegate: a request from the field to close the
    // pickers reaches closeAllPickers, which emits closeContextPickers, which closes the field's
    // own picker. They end when the field is destroyed.
    connect(contexts, &BWTokenizedLineEdit::itemCountForContextUIDChanged, delegate,
            &TLActionDetailsViewDelegate::setItemCountForContextUIDChanged);
    connect(contexts, &BWTokenizedLineEdit::closeAllPickers, delegate, &TLActionDetailsViewDelegate::closeAllPickers);
    connect(delegate, &TLActionDetailsViewDelegate::closeContextPickers, contexts, &BWTokenizedLineEdit::closePicker);
    connect(contexts, &BWTokenizedLineEdit::pickerTriggered, delegate,
            &TLActionDetailsViewDelegate::contextPickerTriggered);

    auto *comment = new QTextEdit(frame);
    comment->setObjectName(QStringLiteral("commentTextEdit"));
    comment->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    // Tab moves on to the next field instead of putting a tab character into the comment.
    comment->setTabChangesFocus(true);
    comment->setFont(_commentFont);
    comment->setStyleSheet(commentStyleSheet());
    connect(comment, &QTextEdit::textChanged, delegate, &TLActionDetailsViewDelegate::checkEditorInput);

    QLineEdit *review = addField(frame, QStringLiteral("dateLineEdit"), QStringLiteral("Next Review Date"),
                                 _detailFont, dateStyleSheet());
    // A picked date's stored text stays beside its display form; the
    // connection goes with the field.
    connect(_calendarPicker, &TLCalendarInspector::reviewDateSelected, review,
            [review](const QString &stored) { review->setProperty(kStoredReviewDate, stored); });

    // Start and due have no visible field. These carriers hold their text for the calendar picker
    // and, through textChanged, trigger updateRepeatString.
    QLineEdit *start = addHiddenField(frame, QStringLiteral("dateLineEdit2"));
    QLineEdit *due = addHiddenField(frame, QStringLiteral("dateLineEdit3"));

    const QString closeImage = QStringLiteral(":icons2/TLDelegate/PreviewIconCloseButton12px.png");
    // The pickers are reused from one editor to the next, so each new editor has to tie them to
    // its own button and window again.
    const auto tiePicker = [](BWActionBarButton *button, TLPickerPopOver *picker) {
        button->setPicker(picker);
        picker->setOwnerWidget(button->window());
    };

    BWActionBarButton *calendarButton = addButton(frame, QStringLiteral("dateLineCalendarButton"), 2,
                                                  QStringLiteral(":icons2/TLDelegate/PreviewIconCalendarButton12px.png"));
    // The order is review, start, due; the release callback below clears the same three.
    _calendarPicker->setLineEdits(review, start, due);
    tiePicker(calendarButton, _calendarPicker);

    BWActionBarButton *reviewClear = addButton(frame, QStringLiteral("dateLineClearButton"), 2, closeImage);
    reviewClear->setLineEdit(review);

    QLineEdit *duration = addField(frame, QStringLiteral("durationLineEdit"), QStringLiteral("Duration (h)"),
                                   _detailFont, dateStyleSheet());
    BWActionBarButton *durationClear = addButton(frame, QStringLiteral("durationLineClearButton"), 2, closeImage);
    durationClear->setLineEdit(duration);

    QLineEdit *repeat = addHiddenField(frame, QStringLiteral("repeatEdit"));
    BWActionBarButton *repeatButton = addButton(frame, QStringLiteral("repeatPopUpButton"), 3,
                                                QStringLiteral(":icons2/TLDelegate/PreviewRepeatButton16px.png"));
    _repeatPicker->setLineEdit(repeat);
    tiePicker(repeatButton, _repeatPicker);

    addSummaryLabel(frame, QStringLiteral("repeatHRLabel"), fontForType(5));

    QLineEdit *level = addHiddenField(frame, QStringLiteral("protectionLevelEdit"));
    BWActionBarButton *levelButton =
        addButton(frame, QStringLiteral("protectionLevelPopUpButton"), 3,
                  QStringLiteral(":icons2/TLDelegate/PreviewLockButton16px.png"), false);
    _protectionLevelPicker->setLineEdit(level);
    tiePicker(levelButton, _protectionLevelPicker);

    addSummaryLabel(frame, QStringLiteral("protectionLevelHRLabel"), fontForType(5));

    QLineEdit *location = addField(frame, QStringLiteral("locationLineEdit"), QStringLiteral("Location"),
                                   _fieldFont, detailStyleSheet());
    QLineEdit *progress = addField(frame, QStringLiteral("progressLineEdit"), QStringLiteral("% Completed"),
                                   _fieldFont, detailStyleSheet());

    // textChanged also fires for setText, so filling the fields in setEditorData calls this slot
    // too, at a moment when later carriers may still hold their earlier text.
    for (QLineEdit *carrier : { start, due, repeat, level })
        connect(carrier, &QLineEdit::textChanged, delegate, &TLActionDetailsViewDelegate::updateRepeatString);
    for (BWActionBarButton *button : { calendarButton, reviewClear, durationClear, repeatButton, levelButton })
        connect(button, &BWActionBarButton::closeAllPickers, delegate, &TLActionDetailsViewDelegate::closeAllPickers);

    // A text edit receives mouse presses on its viewport and keys on itself, which is why the
    // comment is watched twice. The list type is spelled out because the pointers have different
    // classes.
    for (QObject *watched : std::initializer_list<QObject *>{ title, contexts, comment->viewport(), review, duration,
                                                              location, progress })
        watched->installEventFilter(delegate);
    // Enter on a comment too long to edit here opens it in its own window.
    comment->installEventFilter(delegate);

    // The pickers outlive the editor: when it goes, they close and forget
    // its fields, unless a newer editor has taken them over meanwhile.
    _editorFrame = frame;
    // The frame may outlive the delegate; the guarded pointer is then null and the release does
    // nothing.
    const QPointer<TLActionDetailsViewDelegate> owner(delegate);
    new PickerRelease(frame, [owner, frame]() {
        TLActionDetailsViewDelegate *delegate = owner.data();
        // Suppose editor A is replaced by editor B before A is deleted: _editorFrame then points
        // to B, and A's release must not detach the pickers from B's fields. A null _editorFrame
        // means no newer editor has claimed them.
        if (!delegate || (!delegate->_editorFrame.isNull() && delegate->_editorFrame.data() != frame))
            return;
        delegate->closeAllPickers();
        // The line edits are about to be destroyed with the frame, so the pickers must drop their
        // pointers or they would write into deleted widgets.
        delegate->_calendarPicker->setLineEdits(nullptr, nullptr, nullptr);
        delegate->_repeatPicker->setLineEdit(nullptr);
        delegate->_protectionLevelPicker->setLineEdit(nullptr);
    });

    placeEditorFields(frame, option.rect.width(), editorCommentBottom(index, option.rect.width()));
    title->setFocus(Qt::OtherFocusReason);
    return frame;
}

// Copies the row's values into the fields and the pickers. The edited index is stored even when
// the refill is skipped, because openLargeText reads it.
void TLActionDetailsViewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    _editedIndex = index;
    // _committing is held true while a long text is being stored, so a change signalled by the
    // model then does not overwrite what the user has typed in the other fields.
    if (!editor || _committing)
        return;
    makePickers();
    const QString uid = rowText(index, ItemColumn::Uid);
    const QString startDate = rowText(index, ItemColumn::StartDt);
    const QString dueDate = rowText(index, ItemColumn::EndDt);
    const QString reviewDate = rowText(index, ItemColumn::ReviewDt);
    const QString repeat = rowText(index, ItemColumn::Repeat);
    // Empty or non-numeric text gives 0, for the level as for the progress.
    const int level = rowText(index, ItemColumn::ProtectionLevel).toInt();
    const int progress = rowText(index, ItemColumn::ProgressPercent).toInt();

    // A name without a matching child gives a null pointer, so each use below tests the result.
    const auto field = [editor](const char *name) { return editor->findChild<QLineEdit *>(QLatin1String(name)); };
    const auto label = [editor](const char *name) { return editor->findChild<QLabel *>(QLatin1String(name)); };

    // A row filled again while it is edited (a new item the window's queue
    // has just stored, a sync) keeps the title the user is typing.
    if (QLineEdit *title = field("titleLineEdit"); title && !title->isModified())
        showText(title, rowText(index, ItemColumn::Name));
    if (auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit"))) {
        // For a model of another class the cast gives null, and the field gets an empty token
        // list.
        auto *model = qobject_cast<ActionModel *>(const_cast<QAbstractItemModel *>(index.model()));
        contexts->setTaskReference(index, uid);
        contexts->setModel(model);
        contexts->setTokenList(model ? model->getContextTokenListForUID(uid) : QList<QStringList>());
    }
    if (auto *comment = editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit")))
        showComment(comment, rowText(index, ItemColumn::Comment), noteSize(index));
    if (QLineEdit *review = field("dateLineEdit")) {
        // Refreshed with each fill, so the stored form and the displayed form describe the same
        // date, and a date picked earlier does not linger behind the row's.
        review->setProperty(kStoredReviewDate, reviewDate);
        review->setText(BWHelper::storedToDisplayString(reviewDate));
    }
    if (QLineEdit *start = field("dateLineEdit2"))
        start->setText(startDate);
    if (QLineEdit *due = field("dateLineEdit3"))
        due->setText(dueDate);
    // The picker gets the stored forms, not the display text, along with the index they belong to.
    _calendarPicker->setSelectedDates(index, reviewDate, startDate, dueDate);
    if (QLineEdit *duration = field("durationLineEdit"))
        duration->setText(BWHelper::durationDisplayText(rowText(index, ItemColumn::Duration), true));
    if (QLineEdit *repeatEdit = field("repeatEdit"))
        repeatEdit->setText(repeat);
    _repeatPicker->setSelectedRepeatString(index, repeat);
    if (QLabel *summary = label("repeatHRLabel"))
        summary->setText(BWHelper::scheduleSummaryText(startDate, repeat, dueDate));
    if (QLineEdit *levelEdit = field("protectionLevelEdit"))
        levelEdit->setText(QString::number(level));
    _protectionLevelPicker->setSelectedProtectionLevel(index, level);
    // Level 2 reads "L2: " followed by the name of that level.
    if (QLabel *levelLabel = label("protectionLevelHRLabel"))
        levelLabel->setText(QStringLiteral("L%1: %2").arg(level).arg(BWHelper::protectionLevelName(level)));
    if (QLineEdit *location = field("locationLineEdit"))
        showText(location, rowText(index, ItemColumn::Location));
    // A progress below 1 leaves the field empty instead of showing 0; 45 shows as 45.
    if (QLineEdit *progressEdit = field("progressLineEdit"))
        progressEdit->setText(progress >= 1 ? QString::number(progress) : QString());
}

void TLActionDetailsViewDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    if (!editor)
        return;
    editor->setGeometry(option.rect);
    // The comment's height depends on the row's width, so the bottom is measured again at each
    // layout.
    placeEditorFields(editor, option.rect.width(), editorCommentBottom(index, option.rect.width()));
    if (auto *contexts = editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit")))
        contexts->layoutTokens();

    // The title takes the focus when the editor is first placed; a later
    // layout (a save while it stays open, a scroll) leaves the user's field.
    if (editor->property(kPlaced).toBool())
        return;
    // The mark sits on the frame, not the delegate, so each new editor starts without it; an unset
    // property reads as false.
    editor->setProperty(kPlaced, true);
    if (auto *title = editor->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"))) {
        title->selectAll();
        title->setFocus(Qt::OtherFocusReason);
    }
}

// Measures the comment box in a rectangle that starts at y 0, which gives the frame's own
// coordinates, and returns the first y below it. QRect::bottom() would be one less: a box with top
// 36 and height 40 ends at 76 here, at 75 there.
int TLActionDetailsViewDelegate::editorCommentBottom(const QModelIndex &index, int width) const
{
    const QRect box = commentBox(rowText(index, ItemColumn::Comment), QRect(0, 0, width, 0), false);
    return box.top() + box.height();
}

// w is the row's width and b the first y below the comment. With w = 600 the title spans 39 to
// 450, the repeat summary 282 to 443, the lock button starts at 449 and the location spans 468 to
// 594, leaving 6 pixels at the right.
void TLActionDetailsViewDelegate::placeEditorFields(QWidget *editor, int w, int b) const
{
    // Keeps the width from going negative in a row narrower than 189 pixels.
    const int fieldWidth = qMax(0, w - 189);
    place(editor, QStringLiteral("titleLineEdit"), QRect(39, 5, fieldWidth, 15));
    place(editor, QStringLiteral("contextLineEdit"), QRect(38, 22, fieldWidth, 13));
    place(editor, QStringLiteral("commentTextEdit"), QRect(39, 37, fieldWidth, b - 37));
    place(editor, QStringLiteral("dateLineEdit"), QRect(55, b + 1, 125, 16));
    // The two small buttons lie on the right end of the date field, which spans 55 to 180. They
    // show above it because createEditor creates them after the field, and later siblings are
    // stacked on top. The duration and its clear button work the same way.
    place(editor, QStringLiteral("dateLineCalendarButton"), QRect(151, b + 1, 14, 15));
    place(editor, QStringLiteral("dateLineClearButton"), QRect(165, b + 1, 14, 15));
    place(editor, QStringLiteral("durationLineEdit"), QRect(185, b + 1, 69, 16));
    place(editor, QStringLiteral("durationLineClearButton"), QRect(239, b + 1, 14, 15));
    place(editor, QStringLiteral("repeatPopUpButton"), QRect(259, b + 1, 20, 16));
    place(editor, QStringLiteral("repeatHRLabel"), QRect(282, b + 2, qMax(0, w - 439), 14));
    // From here on the fields are anchored to the row's right edge, so they move with w.
    place(editor, QStringLiteral("protectionLevelPopUpButton"), QRect(w - 151, b + 1, 18, 16));
    place(editor, QStringLiteral("protectionLevelHRLabel"), QRect(w - 131, b + 2, 154, 14));
    place(editor, QStringLiteral("locationLineEdit"), QRect(w - 132, 36, 126, 13));
    place(editor, QStringLiteral("progressLineEdit"), QRect(w - 132, 49, 126, 13));
}
