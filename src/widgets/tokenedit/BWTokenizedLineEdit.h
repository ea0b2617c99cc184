#pragma once

#include <QLineEdit>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QStringList>

class ActionModel;
class BWActionBarButton;
class ContextModel;
class QCompleter;
class QDropEvent;
class QTimer;
class TLContextInspector;
class TLPickerPopOver;

// The contexts field of the item editor: the item's contexts as a row of
// tokens ([context uid, role letter or "", subject]), completed from all
// contexts while typing, made from typed text (comma, Return, Enter or
// leaving the field), removed with Backspace or Delete once selected, and
// dropped in from the project tree. Five buttons at the right end open the
// context picker for plain links or one RACI role; the picker writes links
// straight to the database and leaves the token list alone.
class BWTokenizedLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BWTokenizedLineEdit(QWidget *parent = nullptr);
    ~BWTokenizedLineEdit() override;

    void setTokenList(const QList<QStringList> &tokenList);
    QList<QStringList> tokenList() const;
    // The edited item; a non-empty uid shows the role buttons.
    void setTaskReference(const QModelIndex &index, const QString &taskUID);
    // The item list being edited; not owned, handed on to the picker.
    void setModel(ActionModel *model);
    ActionModel *model() const;
    // Whether typed text was stored as a new context during this edit.
    bool hasCreatedContext() const;

    void addTokenFromModel(const QModelIndex &index);
    // Stores the typed text as a new context and adds its token; false (text
    // kept, nothing added) for a blank text or when nothing was stored.
    bool createTokenFromCurrentFragment();
    // Adds the token of a stored context and clears the typed text; false
    // when no context has that uid.
    bool addToken(const QString &contextUID);

    void layoutTokens();
    QRect textRect();
    QRect textCursorRect();
    QList<QRect> tokenRects() const { return m_tokenRects; }
    int hoveredToken() const { return m_hoveredToken; }
    int selectedToken() const { return m_selectedToken; }

    QCompleter *contextCompleter() const { return m_completer; }
    ContextModel *contextModel() const { return m_contextModel; }
    // The picker of the five role buttons, made when first asked for (a
    // button's click asks): a declarative view with an engine of its own,
    // which an editor that only takes typed contexts never needs.
    TLContextInspector *contextPicker() const;
    bool hasContextPicker() const { return m_picker; }
    // The button for "" (plain links), "R", "A", "C" or "I"; null otherwise.
    BWActionBarButton *roleButton(const QString &role) const;

Q_SIGNALS:
    void newTokenCreated();
    void itemCountForContextUIDChanged(QString contextUID);
    void closeAllPickers();
    void pickerTriggered(TLPickerPopOver *picker);

public Q_SLOTS:
    void insertCompletion(const QString &completion);
    void insertCompletion(const QModelIndex &index);
    void cursorBlink();
    void initPickerForContext();
    void initPickerForRaciR();
    void initPickerForRaciA();
    void initPickerForRaciC();
    void initPickerForRaciI();
    void closeAllPickerRequested();
    void closePicker();

private Q_SLOTS:
    void setItemCountForContextUIDChanged(QString contextUID);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RoleButton
    {
        QString role;
        BWActionBarButton *button;
    };

    void buildPickerButtons();
    void initPickerForRole(const QString &role);
    bool hasTypedText() const;
    void appendToken(const QStringList &token);
    void removeSelectedToken();
    void showCompletions(const QString &prefix);
    // Whether an undeleted context has the uid; the list is read again once
    // when it does not know the uid (made elsewhere since).
    bool isKnownContext(const QString &uid);
    bool listHasContext(const QString &uid) const;
    void reloadContextList();
    void paint(QPainter *painter);
    void drawTextCursor(bool visible);
    void checkEvent(QDropEvent *event);
    static QString droppedContextUID(const QDropEvent *event);

    QList<QStringList> m_tokenList;
    QCompleter *m_completer = nullptr;
    bool m_contextCreated = false;
    QTimer *m_cursorTimer = nullptr;
    bool m_cursorVisible = false;
    ContextModel *m_contextModel = nullptr;
    QPointer<ActionModel> m_itemModel;
    QPersistentModelIndex m_itemIndex;
    QList<QRect> m_tokenRects;
    int m_hoveredToken = -1;
    int m_selectedToken = -1;
    QString m_itemUID;
    QList<RoleButton> m_roleButtons;
    // A top-level pop-over; released with the line edit.
    mutable TLContextInspector *m_picker = nullptr;
};
