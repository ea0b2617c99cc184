#pragma once

#include <QFont>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

class BWTokenizedLineEdit;
class LargeTextEditor;
class QFocusEvent;
class QKeyEvent;
class QPainter;
class TLCalendarInspector;
class TLPickerPopOver;
class TLProtectionLevelInspector;
class TLRepeatInspector;

// Paints the rows of an item tree as cards (check box, priority dots,
// title, indicators, context tags, list name, review date, flag) in the
// list look or the dashboard look, and edits one item in place: the edited
// row grows with its comment and carries an editor frame of named fields.
// The three date, repeat and level pickers are made with the first editor
// (or when asked for) and shared by every editor the delegate opens: each
// is a declarative view with an engine of its own, and a tree that is only
// looked at needs none.
//
// Files: construction, setters, sizes, fonts, tags and the summary labels
// here; painting in TLActionDetailsViewDelegatePainting.cpp; the editor in
// TLActionDetailsViewDelegateEditor.cpp and TLActionDetailsViewDelegateCommit.cpp;
// its events and the pickers' closing in TLActionDetailsViewDelegateEvents.cpp;
// texts too long for the row's editor in TLActionDetailsViewDelegateLargeText.cpp.
class TLActionDetailsViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Only the idle state is in use: it forgets the selected and the edited row.
    enum State { IdleState = 0 };
    // What setDisplayStyle takes.
    enum RowStyle { ListRowStyle = 0, DashboardRowStyle = 3 };

    // Height of every row that is not under edit.
    static constexpr int kRowHeight = 42;
    // Comment area plus title, tags and date line of the edited row.
    static constexpr int kEditedRowExtraHeight = 55;

    explicit TLActionDetailsViewDelegate(QObject *parent = nullptr);
    ~TLActionDetailsViewDelegate() override;

    bool eventFilter(QObject *object, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // What an editor holds, read at once before anything is written.
    struct EditorValues;

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // --- calls of the item tree ---
    void setHasFocus(bool focus);
    bool hasFocus() const { return _hasFocus; }
    // The tree's width, used when a style option carries none.
    void setWidth(float width);
    float width() const { return _width; }
    // ListRowStyle for an item list, DashboardRowStyle for a dashboard tile.
    void setDisplayStyle(int style);
    int displayStyle() const { return _rowStyle; }
    void setState(State state);
    // Stores the layout width w, w - 5 and w - 155.
    void setLayoutWidth(float width);
    float layoutWidth() const { return _layoutWidth; }
    float layoutInnerWidth() const { return _layoutInnerWidth; }
    float layoutFieldWidth() const { return _layoutFieldWidth; }
    // Measures the comment at the layout width; stores its bottom and the
    // top of the line below it.
    void updateCommentLayout(const QString &text);
    float commentBottom() const { return _commentBottom; }
    float commentLineTop() const { return _commentLineTop; }
    // Refreshes the editor's repeat and protection-level summary labels
    // from its hidden fields.
    void updateCalculations(QWidget *editor) const;

    // The selected row painting saw last, and the row under edit.
    QModelIndex currentIndex() const { return _currentIndex; }
    QModelIndex editedIndex() const { return _editedIndex; }
    // Makes index's row the row under edit (createEditor and setEditorData do).
    void setEditedIndex(const QModelIndex &index);
    // Whether index lies in the row whose editor exists (never in a dashboard tile).
    bool isEditedRow(const QModelIndex &index) const;
    // Whether setModelData is writing an editor's values, read before its
    // first write.
    bool isCommitting() const { return _committing; }

    // The pickers, made when first asked for.
    TLCalendarInspector *calendarPicker() const;
    TLProtectionLevelInspector *protectionLevelPicker() const;
    TLRepeatInspector *repeatPicker() const;
    // Whether the pickers have been made.
    bool hasPickers() const { return _calendarPicker; }

    // 1 row texts (Arial 9 bold), 2 Arial 7, 3 tags and the contexts field
    // (Arial 8), 4 texts laid out with options (Arial 8), any other the
    // summary labels (Arial 7).
    static QFont fontForType(int type);
    // Draws an item's context tokens ([uid, role, subject]) from the left
    // of rect, clipped to it; a selected row's tags take the hovered look.
    static void paintContextTags(QPainter *painter, const QRect &rect, const QList<QStringList> &tokens,
                                 bool selected);

    // The comment box of the edited row painted in `row`: the comment and
    // one spare line, word-wrapped in the comment font inside the row's
    // measuring rectangle (ItemRowGeometry::commentMeasuringRect), no taller
    // than commentBoxHeightCap().
    QRect commentBox(const QString &comment, const QRect &row, bool dashboard) const;
    // The tallest comment box the edited row shows (the height cap less 55).
    int commentBoxHeightCap() const;

    // Opens the text a shortened field of the editor stands for (title,
    // comment or location) in a window of its own, which writes it back
    // whole through the item model.
    LargeTextEditor *openLargeText(QWidget *field) const;

    // Write their signature to the debug stream only.
    void keyPressEvent(QKeyEvent *event);
    void focusInEvent(QFocusEvent *event);
    void focusOutEvent(QFocusEvent *event);

Q_SIGNALS:
    void contextModelInvalidated();
    void scopeBarNeedsReloadForContexts();
    void itemCountForContextUIDChanged(QString contextUID);
    void closeContextPickers();
    void updateCalculationsRequested();
    void updateSaveStateRequested();
    // An editor's commit wrote the item's new protection level.
    void protectionLevelChanged(QString itemUID);

public Q_SLOTS:
    void commitAndCloseEditor();
    void closeAllPickers();

private Q_SLOTS:
    void setItemCountForContextUIDChanged(QString contextUID);
    void checkEditorInput();
    void updateRepeatString(QString update);
    void contextPickerTriggered(TLPickerPopOver *picker);

private:
    // The contexts field shows the item's link to the context as the
    // field's picker has just left it.
    static void followPickedLink(BWTokenizedLineEdit *contexts, const QString &contextUID);
    // The display text of the sibling of index in column, in the same row.
    static QString rowText(const QModelIndex &index, int column);
    // The stored note's size in bytes when the row holds only its
    // beginning, else -1.
    static qint64 noteSize(const QModelIndex &index);
    // The comment and one spare line measured inside measuringRect, not
    // capped (a cut comment measures taller than the cap).
    QRect measureComment(const QString &comment, const QRect &measuringRect) const;
    // The beginning of the comment that a box `width` wide shows.
    QString shownComment(const QString &comment, int width, bool *cut = nullptr) const;
    // The editor's first y below the comment box, for an editor that wide.
    int editorCommentBottom(const QModelIndex &index, int width) const;
    // Writes the values that differ from the row's; false when the
    // database refused any of them.
    bool writeEditorValues(const EditorValues &values, QAbstractItemModel *model, const QModelIndex &index) const;
    // Where the editor's children lie in an editor w wide whose comment
    // ends at b (createEditor and updateEditorGeometry alike).
    void placeEditorFields(QWidget *editor, int w, int b) const;
    // Makes the three pickers unless they exist.
    void makePickers() const;

    mutable TLCalendarInspector *_calendarPicker = nullptr;
    mutable TLProtectionLevelInspector *_protectionLevelPicker = nullptr;
    mutable TLRepeatInspector *_repeatPicker = nullptr;
    float _maxRowHeight = 280.0f;
    bool _hasFocus = false;
    QFont _titleFont;   // the editor's title
    QFont _fieldFont;   // location and progress fields
    QFont _commentFont; // the comment field and every measurement of the comment
    QFont _detailFont;  // date and duration fields; list name, review date and attachment count
    float _width = 0.0f;
    // Persistent: every list reload builds a new model, and a kept index
    // must not outlive its model or follow a row number into another item.
    mutable QPersistentModelIndex _currentIndex;
    mutable QPersistentModelIndex _editedIndex;
    float _layoutWidth = 0.0f;
    float _layoutInnerWidth = 0.0f;
    float _layoutFieldWidth = 0.0f;
    float _commentBottom = 0.0f;
    float _commentLineTop = 0.0f;
    float _selectedRowOpacity = 1.0f;
    float _rowOpacity = 1.0f;
    int _rowStyle = ListRowStyle;
    // The newest editor frame: an older one closing later must not hide
    // or clear the pickers that the newer one uses.
    mutable QPointer<QWidget> _editorFrame;
    // Set while setModelData writes: the row's change announcements must
    // not refill the editor being read.
    mutable bool _committing = false;
    // The comment measured last, the rectangle and the result.
    mutable QString _measuredComment;
    mutable QRect _measuredIn;
    mutable QRect _measured;
};
