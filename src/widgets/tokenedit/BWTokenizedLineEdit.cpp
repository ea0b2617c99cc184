/*
 * Keeps the token list of the contexts field and decides when typed text, a completion or a uid
 * becomes a token. Single tokens are added through appendToken, which clears the text and lays the
 * row out again. A uid must first pass isKnownContext, while typed text is stored through the same
 * context list that feeds the completer. The role buttons share one picker, made on the first
 * request and told the item and role on every request. Token rectangles are matched to tokens by
 * index, so a change to the list needs layoutTokens before the next paint.
 */
#include "BWTokenizedLineEdit.h"

#include "ActionModel.h"
#include "BWActionBarButton.h"
#include "ContextModel.h"
#include "Logging.h"
#include "TLContextInspector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTimer>

namespace {
// The database connection must have been added under this name before a line edit is built, as the
// constructor already reads the contexts through it.
const QString masterConnection = QStringLiteral("MASTER");

// A keystroke ending in one of these ends a word: the completions close.
const QString endOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");

ContextModel *newContextList(QObject *parent)
{
    // No owner: the list only completes names and makes contexts.
    return new ContextModel(QSqlDatabase::database(masterConnection, true), QString(), QString(), parent, false);
}
} // namespace

BWTokenizedLineEdit::BWTokenizedLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_contextModel = newContextList(this);

    // The completer is not handed to QLineEdit::setCompleter: keyPressEvent itself decides when
    // the popup opens and closes, and focusInEvent attaches the widget.
    m_completer = new QCompleter(this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setModel(m_contextModel);
    connect(m_completer, QOverload<const QModelIndex &>::of(&QCompleter::activated), this,
            QOverload<const QModelIndex &>::of(&BWTokenizedLineEdit::insertCompletion));

    m_cursorTimer = new QTimer(this);
    connect(m_cursorTimer, &QTimer::timeout, this, &BWTokenizedLineEdit::cursorBlink);
    // The flash time covers one on and one off phase, so the timer runs at half of it: 1000 ms
    // gives a toggle every 500 ms.
    m_cursorTimer->setInterval(QApplication::cursorFlashTime() / 2);

    // Without tracking, move events arrive only while a mouse button is held, and mouseMoveEvent
    // could not follow the hovered token.
    setAttribute(Qt::WA_MouseTracking);
    setDragEnabled(false);
    setAcceptDrops(true);

    buildPickerButtons();
}

BWTokenizedLineEdit::~BWTokenizedLineEdit()
{
    // The picker is a window of its own, not a child.
    delete m_picker;
}

void BWTokenizedLineEdit::buildPickerButtons()
{
    // The order of the rows matters twice: the connect loop pairs specs[i] with m_roleButtons[i],
    // and layoutTokens places the buttons from left to right by the same index.
    struct ButtonSpec
    {
        const char *role;
        const char *pixmap;
        void (BWTokenizedLineEdit::*slot)();
    };
    const ButtonSpec specs[] = {
        { "", ":icons2/TLDelegate/PreviewIconContext12px.png", &BWTokenizedLineEdit::initPickerForContext },
        { "R", ":icons2/TLDelegate/PreviewIconRACI_R_12px.png", &BWTokenizedLineEdit::initPickerForRaciR },
        { "A", ":icons2/TLDelegate/PreviewIconRACI_A_12px.png", &BWTokenizedLineEdit::initPickerForRaciA },
        { "C", ":icons2/TLDelegate/PreviewIconRACI_C_12px.png", &BWTokenizedLineEdit::initPickerForRaciC },
        { "I", ":icons2/TLDelegate/PreviewIconRACI_I_12px.png", &BWTokenizedLineEdit::initPickerForRaciI },
    };
    for (const ButtonSpec &spec : specs) {
        auto *button = new BWActionBarButton(2, QString(), QPixmap(QString::fromLatin1(spec.pixmap)), this);
        // Buttons start hidden; layoutTokens shows them once setTaskReference has supplied a
        // non-empty uid.
        button->hide();
        m_roleButtons.append({ QString::fromLatin1(spec.role), button });
    }

    // A button's click asks for the picker (triggered, then it opens it).
    for (int i = 0; i < m_roleButtons.size(); ++i)
        connect(m_roleButtons.at(i).button, &BWActionBarButton::triggered, this, specs[i].slot);
    for (const RoleButton &b : std::as_const(m_roleButtons)) {
        connect(b.button, &BWActionBarButton::closeAllPickers, this, &BWTokenizedLineEdit::closeAllPickerRequested);
        // The filter lets eventFilter see a press before the button itself does.
        b.button->installEventFilter(this);
    }
}

// Builds the picker on the first call and returns the same one afterwards. The method is const, so
// the signal connection and the owner need the cast, and m_picker is mutable.
TLContextInspector *BWTokenizedLineEdit::contextPicker() const
{
    if (m_picker)
        return m_picker;
    auto *self = const_cast<BWTokenizedLineEdit *>(this);
    m_picker = new TLContextInspector;
    m_picker->setOwnerWidget(self);
    m_picker->setModel(m_itemModel);
    connect(m_picker, &TLContextInspector::itemCountForContextUIDChanged, self,
            &BWTokenizedLineEdit::setItemCountForContextUIDChanged);
    // The buttons exist long before the picker, so they get it here. This happens inside the
    // triggered signal, in time for the button to open it.
    for (const RoleButton &b : std::as_const(m_roleButtons))
        b.button->setPicker(m_picker);
    return m_picker;
}

BWActionBarButton *BWTokenizedLineEdit::roleButton(const QString &role) const
{
    for (const RoleButton &b : m_roleButtons) {
        if (b.role == role)
            return b.button;
    }
    return nullptr;
}

bool BWTokenizedLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The five buttons share one picker, and a button leaves a picker closed
    // that was open when it was pressed. A press on another role's button
    // therefore closes the picker first, so that the click opens it afresh
    // for that role; a press on the shown role's button closes it.
    if (event->type() == QEvent::MouseButtonPress && m_picker && m_picker->isVisible()) {
        for (const RoleButton &b : std::as_const(m_roleButtons)) {
            if (b.button == watched && b.button->isEnabled() && b.role != m_picker->contextType())
                closePicker();
        }
    }
    // The press is not swallowed, so the button still handles it after the picker was closed.
    return QLineEdit::eventFilter(watched, event);
}

void BWTokenizedLineEdit::setTokenList(const QList<QStringList> &tokenList)
{
    // The layout must be redone even when the number of tokens stays the same: painting notices
    // only a differing count, so two tokens replaced by two others would keep the old rectangles.
    m_tokenList = tokenList;
    layoutTokens();
    repaint();
}

QList<QStringList> BWTokenizedLineEdit::tokenList() const
{
    return m_tokenList;
}

void BWTokenizedLineEdit::setTaskReference(const QModelIndex &index, const QString &taskUID)
{
    m_itemIndex = index;
    m_itemUID = taskUID;
    // The uid decides whether the role buttons are shown, and layoutTokens applies that.
    layoutTokens();
}

void BWTokenizedLineEdit::setModel(ActionModel *model)
{
    m_itemModel = model;
    // A picker that does not exist yet gets the model from m_itemModel when contextPicker makes
    // it.
    if (m_picker)
        m_picker->setModel(model);
}

ActionModel *BWTokenizedLineEdit::model() const
{
    return m_itemModel;
}

bool BWTokenizedLineEdit::hasCreatedContext() const
{
    return m_contextCreated;
}

void BWTokenizedLineEdit::insertCompletion(const QString &completion)
{
    // Does nothing on purpose: a completion is taken through the index overload, since the uid is
    // read from the row and the text alone does not carry it.
    Q_UNUSED(completion)
}

void BWTokenizedLineEdit::insertCompletion(const QModelIndex &index)
{
    addTokenFromModel(index);
}

void BWTokenizedLineEdit::addTokenFromModel(const QModelIndex &index)
{
    QString uid;
    // An invalid index has no model; the uid then stays empty and addToken refuses it.
    if (index.model())
        uid = index.sibling(index.row(), ContextModel::Uid).data(Qt::EditRole).toString();
    addToken(uid);
}

bool BWTokenizedLineEdit::listHasContext(const QString &uid) const
{
    // The search starts at the first row of the uid column and stops at the first exact match, as
    // one hit is enough.
    const QModelIndexList found =
        m_contextModel->match(m_contextModel->index(0, ContextModel::Uid), Qt::EditRole, uid, 1, Qt::MatchExactly);
    return !found.isEmpty();
}

void BWTokenizedLineEdit::reloadContextList()
{
    ContextModel *old = m_contextModel;
    m_contextModel = newContextList(this);
    // The completer moves to the new list before the old one goes. The old list is a child of the
    // line edit, not of the completer, so setModel does not delete it; deleteLater keeps it usable
    // until control is back in the event loop.
    m_completer->setModel(m_contextModel);
    old->deleteLater();
}

bool BWTokenizedLineEdit::isKnownContext(const QString &uid)
{
    // An empty uid is refused at once, without the cost of reading the list again.
    if (uid.isEmpty())
        return false;
    if (listHasContext(uid))
        return true;
    reloadContextList();
    return listHasContext(uid);
}

bool BWTokenizedLineEdit::addToken(const QString &contextUID)
{
    // A stale or forged uid would become a link to nothing at commit.
    if (!isKnownContext(contextUID)) {
        qCDebug(lcWidgets) << "no context with the uid" << contextUID << "- no token added";
        return false;
    }
    // The middle entry is the role letter; it is empty here because tokens made in the field are
    // plain links.
    appendToken({ contextUID, QString(), m_contextModel->getSubjectForUID(contextUID) });
    return true;
}

void BWTokenizedLineEdit::appendToken(const QStringList &token)
{
    m_tokenList.append(token);
    // The text is cleared before the layout and repaint, so the fragment is not drawn again behind
    // its own token.
    setText(QString());
    layoutTokens();
    repaint();
}

bool BWTokenizedLineEdit::hasTypedText() const
{
    return !displayText().trimmed().isEmpty();
}

bool BWTokenizedLineEdit::createTokenFromCurrentFragment()
{
    // Text of blanks alone makes no context, so leaving an empty field or one holding just spaces
    // stores nothing.
    if (!hasTypedText())
        return false;
    const QString fragment = displayText();
    const QString uid = m_contextModel->appendRowAsChild(0, QModelIndex(), fragment);
    if (uid.isEmpty()) {
        // Nothing was stored: the text stays for another try.
        qCWarning(lcWidgets) << "the context" << fragment << "could not be stored";
        return false;
    }
    m_contextCreated = true;
    // The subject is read back from the list by uid, so the token shows what the list holds.
    appendToken({ uid, QString(), m_contextModel->getSubjectForUID(uid) });
    // Emitted after the token is in the list, so a receiver that calls tokenList() already finds
    // it.
    Q_EMIT newTokenCreated();
    return true;
}

void BWTokenizedLineEdit::removeSelectedToken()
{
    // The range check covers a selection left over from a longer list, as setTokenList does not
    // reset the index.
    if (m_selectedToken >= 0 && m_selectedToken < m_tokenList.size())
        m_tokenList.removeAt(m_selectedToken);
    m_selectedToken = -1;
    // Removing a token shifts the indexes after it, so the hovered index is dropped too and found
    // again at the next mouse move.
    m_hoveredToken = -1;
    layoutTokens();
    repaint();
}

void BWTokenizedLineEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    QAbstractItemView *popup = m_completer->popup();
    if (popup->isVisible()
        && (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return
            || key == Qt::Key_Enter)) {
        // The popup takes these; Return and Enter pick its current entry.
        event->ignore();
        return;
    }
    // With "Home" typed, a comma makes the token "Home" and is not itself inserted. If storing
    // fails, the text stays and the key is still used up. Without typed text these keys go on to
    // the checks below.
    if ((key == Qt::Key_Comma || key == Qt::Key_Return || key == Qt::Key_Enter) && hasTypedText()) {
        createTokenFromCurrentFragment();
        return;
    }
    // With no token selected, both keys fall through and edit the typed text.
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && m_selectedToken != -1) {
        removeSelectedToken();
        return;
    }

    // Ctrl+E opens the completions for whatever is typed, even nothing, and is kept from the line
    // edit.
    const bool isShortcut = (event->modifiers() & Qt::ControlModifier) && key == Qt::Key_E;
    if (!isShortcut)
        QLineEdit::keyPressEvent(event);
    // Pressing Ctrl or Shift alone yields no text and must leave an open popup as it is.
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrlOrShift && event->text().isEmpty())
        return;

    const QString prefix = displayText();
    const bool otherModifier = event->modifiers() != Qt::NoModifier && !ctrlOrShift;
    // The text is read after the line edit handled the key: "m" after "ho" completes "hom", while
    // "." after it closes the popup. Keys without text, an emptied field and other modifiers such
    // as Alt close it as well.
    if (!isShortcut
        && (otherModifier || event->text().isEmpty() || prefix.isEmpty()
            || endOfWord.contains(event->text().right(1)))) {
        popup->hide();
        return;
    }
    showCompletions(prefix);
}

void BWTokenizedLineEdit::showCompletions(const QString &prefix)
{
    QAbstractItemView *popup = m_completer->popup();
    // A new prefix makes the first match current, so Return picks it. With an unchanged prefix, as
    // when Ctrl+E is pressed again, the current entry is kept.
    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect area = textRect();
    area.setTop(area.top() + 3);
    // The popup takes its width from this rectangle: the widest entry plus room for the scroll
    // bar, however narrow the text area is.
    area.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(area);
}

void BWTokenizedLineEdit::focusInEvent(QFocusEvent *event)
{
    // The completer needs its widget before complete() can place the popup; keys arrive only after
    // this event.
    m_completer->setWidget(this);
    QLineEdit::focusInEvent(event);
    m_cursorVisible = true;
    repaint();
    m_cursorTimer->start();
}

void BWTokenizedLineEdit::focusOutEvent(QFocusEvent *event)
{
    // A popup (the completions) opening over the field keeps the text, so
    // that a completion can still be taken from it.
    if (event->reason() != Qt::PopupFocusReason)
        createTokenFromCurrentFragment();
    QLineEdit::focusOutEvent(event);
    // Hover and selection end with the focus, so a later Backspace cannot remove a token selected
    // before.
    m_hoveredToken = -1;
    m_selectedToken = -1;
    m_cursorVisible = false;
    repaint();
}

void BWTokenizedLineEdit::cursorBlink()
{
    if (hasFocus()) {
        m_cursorVisible = !m_cursorVisible;
    } else {
        m_cursorVisible = false;
        // focusOutEvent leaves the timer running; the first tick without focus stops it here, and
        // focusInEvent starts it again.
        m_cursorTimer->stop();
    }
    repaint();
}

void BWTokenizedLineEdit::initPickerForRole(const QString &role)
{
    TLContextInspector *picker = contextPicker();
    // Item and role are set on each request because the one picker still holds the role of the
    // button used last.
    picker->setSelectedUID(m_itemIndex, m_itemUID, role);
    Q_EMIT pickerTriggered(picker);
}

void BWTokenizedLineEdit::initPickerForContext()
{
    initPickerForRole(QString());
}

void BWTokenizedLineEdit::initPickerForRaciR()
{
    initPickerForRole(QStringLiteral("R"));
}

void BWTokenizedLineEdit::initPickerForRaciA()
{
    initPickerForRole(QStringLiteral("A"));
}

void BWTokenizedLineEdit::initPickerForRaciC()
{
    initPickerForRole(QStringLiteral("C"));
}

void BWTokenizedLineEdit::initPickerForRaciI()
{
    initPickerForRole(QStringLiteral("I"));
}

void BWTokenizedLineEdit::closePicker()
{
    // Hiding keeps the picker for the next click, and a picker that was never asked for is not
    // created just to be closed.
    if (m_picker)
        m_picker->hide();
}

void BWTokenizedLineEdit::closeAllPickerRequested()
{
    closePicker();
    // Closes its own picker first, then passes the request on for pickers held elsewhere.
    Q_EMIT closeAllPickers();
}

void BWTokenizedLineEdit::setItemCountForContextUIDChanged(QString contextUID)
{
    Q_EMIT itemCountForContextUIDChanged(contextUID);
}
