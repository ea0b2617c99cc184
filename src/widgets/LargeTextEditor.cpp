/*
 * Moves a long text into an editor and back out in short turns of the event loop. m_text holds the
 * original; loadStep scans it, appends it to the document piece by piece, and then sets m_loaded,
 * on which saving and isModified depend. A save runs from save(), for long documents through
 * collectStep and a background job, to hand(), the writer and saveEnded(). m_saving locks the
 * window until the outcome arrives, m_handed marks a text already given to the writer, and
 * m_discardAsked lets a close drop changes.
 */
#include "LargeTextEditor.h"

#include "BackgroundJob.h"
#include "FontWeight.h"
#include "Logging.h"
#include "ShownText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace {

// Work of one turn of the event loop while the text is taken in.
constexpr qint64 kStepMs = 8;
// Characters looked through, or shown, between two looks at the clock.
constexpr qsizetype kScanChars = 1 << 20;
constexpr qsizetype kShowChars = 1 << 14;

} // namespace

LargeTextEditor *LargeTextEditor::find(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<LargeTextEditor *>(widget);
        if (editor && editor->m_key == key)
            return editor;
    }
    return nullptr;
}

// An editor already open for key keeps its own text, typed changes and writer; the other arguments
// are then unused.
LargeTextEditor *LargeTextEditor::open(QWidget *near, const QString &key, const QString &title,
                                       const QString &reason, const QString &text, const Writer &writer)
{
    LargeTextEditor *editor = find(key);
    if (!editor)
        editor = new LargeTextEditor(near ? near->window() : nullptr, key, title, reason, text, atOnce(writer));
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

LargeTextEditor *LargeTextEditor::openAwaiting(QWidget *near, const QString &key, const QString &title,
                                               const QString &reason, const LaterWriter &writer, bool *awaiting)
{
    LargeTextEditor *editor = find(key);
    *awaiting = !editor;
    if (!editor) {
        editor = new LargeTextEditor(near ? near->window() : nullptr, key, title, reason, QString(), writer);
        editor->m_awaiting = true;
        // The constructor has started the load timer. It must stop before the event loop turns, or
        // loadStep would take the empty text for the whole and mark the editor loaded.
        editor->m_steps.stop();
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

LargeTextEditor::LaterWriter LargeTextEditor::atOnce(const Writer &writer)
{
    // An empty writer stays empty so that hand() can tell there is none; wrapped in the lambda it
    // would look set, and calling it would throw.
    if (!writer)
        return {};
    return [writer](const QString &text, const Done &done) { done(writer(text)); };
}

void LargeTextEditor::takeText(const QString &text)
{
    if (!m_awaiting)
        return;
    m_awaiting = false;
    m_text = EditableText(text, EditableText::kLongestLine, false);
    m_shownUpTo = 0;
    startLoading();
}

void LargeTextEditor::tellUnread(const QString &why)
{
    if (!m_awaiting)
        return;
    // m_loaded stays false and the timer stopped, so save() keeps refusing and no progress text
    // replaces this message.
    m_awaiting = false;
    m_status->setText(tr("The text could not be read: %1").arg(why));
}

void LargeTextEditor::loseWriter(const QString &why)
{
    // A save that has not reached hand() yet finds no writer there and ends with this reason.
    // During loading the status line is left to the progress text.
    m_writer = {};
    m_writerLost = why;
    if (m_loaded && !m_saving)
        m_status->setText(tr("This text can no longer be saved: %1 Your text is still here.").arg(why));
}

void LargeTextEditor::finishSavesNow()
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *editor = qobject_cast<LargeTextEditor *>(widget);
        // Handed texts are already with their writer. The others, still collecting or waiting for
        // the background job, are handed over here, and that job's outcome is then dropped.
        if (!editor || !editor->m_saving || editor->m_handed)
            continue;
        editor->m_collectSteps.stop();
        editor->m_nextBlock = QTextBlock();
        editor->m_collected.clear();
        // Read-only while it saves: the document still holds what was saved.
        editor->hand(editor->text());
    }
}

LargeTextEditor::LargeTextEditor(QWidget *parent, const QString &key, const QString &title, const QString &reason,
                                 const QString &text, const LaterWriter &writer)
    : QWidget(parent, Qt::Window)
    , m_key(key)
    , m_writer(writer)
    , m_text(text, EditableText::kLongestLine, false)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("largeTextEditor"));
    setWindowTitle(ShownText::line(title, 200));
    resize(720, 520);

    m_reason = new QLabel(reason, this);
    m_reason->setObjectName(QStringLiteral("largeTextReason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("largeTextEdit"));
    m_edit->setFont(FontWeight::arial(9));
    m_edit->setReadOnly(true);
    // Loading inserts through a cursor; with undo on, the user could undo the load itself.
    m_edit->setUndoRedoEnabled(false);
    m_edit->setTabChangesFocus(false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("largeTextStatus"));
    m_status->setTextFormat(Qt::PlainText);

    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("largeTextSave"));
    m_save->setEnabled(false);
    m_save->setDefault(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("largeTextCancel"));
    connect(m_save, &QPushButton::clicked, this, &LargeTextEditor::save);
    connect(m_cancel, &QPushButton::clicked, this, &LargeTextEditor::cancel);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    // The shortcut does not follow the button's state, so it asks: Save is disabled while loading
    // and while saving.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_save->isEnabled())
            save();
    });
    auto *cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancelKey, &QShortcut::activated, this, &LargeTextEditor::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_reason);
    column->addWidget(m_edit, 1);
    column->addLayout(buttons);

    // A flip of the modified flag takes back an earlier leave to discard. The m_loaded check keeps
    // the length from replacing the loading percentage.
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, [this] {
        m_discardAsked = false;
        if (m_loaded)
            showLength();
    });

    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &LargeTextEditor::loadStep);
    m_collectSteps.setInterval(0);
    connect(&m_collectSteps, &QTimer::timeout, this, &LargeTextEditor::collectStep);
    startLoading();
}

void LargeTextEditor::startLoading()
{
    m_status->setText(tr("Loading…"));
    m_steps.start();
}

LargeTextEditor::~LargeTextEditor()
{
    m_nextBlock = QTextBlock();
    // A document of many megabytes takes a tenth of a second and more to
    // take apart: that is done on the thread pool, once nothing here
    // refers to it.
    QTextDocument *document = m_edit->document();
    if (document->characterCount() <= kAtOnceChars)
        return;
    // The document loses its parent first, since the edit deletes a document it owns when it is
    // given another. Then it leaves this thread, so that a pool thread may delete it.
    document->setParent(nullptr);
    m_edit->setDocument(nullptr);
    document->moveToThread(nullptr);
    BackgroundPools::start(BackgroundPools::Frees, [document] { delete document; });
}

void LargeTextEditor::loadStep()
{
    QElapsedTimer clock;
    clock.start();
    // Scanning and showing share one budget of kStepMs. The clock is read before each chunk, so a
    // step can run over by one chunk.
    while (!m_text.isScanned() && clock.elapsed() < kStepMs)
        m_text.scan(kScanChars);
    QTextCursor end(m_edit->document());
    end.movePosition(QTextCursor::End);
    while (m_text.isScanned() && m_shownUpTo < m_text.text().size() && clock.elapsed() < kStepMs) {
        // m_shownUpTo counts characters of the original text, not of the document, where long
        // lines are shown in pieces.
        qsizetype next = m_shownUpTo;
        end.insertText(m_text.shownPiece(m_shownUpTo, kShowChars, &next));
        m_shownUpTo = next;
    }
    const bool done = m_text.isScanned() && m_shownUpTo >= m_text.text().size();
    if (!done) {
        const qsizetype total = m_text.text().size();
        const int percent = m_text.isScanned() ? int(m_shownUpTo * 100 / qMax<qsizetype>(total, 1))
                                               : m_text.scannedPercent() / 10;
        m_status->setText(tr("Loading… %1 %").arg(percent));
        return;
    }
    m_steps.stop();
    m_loaded = true;
    QTextDocument *document = m_edit->document();
    // The insertions must not count as the user's changes, and undo starts only now so that it
    // cannot go back past the loaded text.
    document->setModified(false);
    m_edit->setUndoRedoEnabled(true);
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->setReadOnly(!m_text.readsBack());
    m_save->setEnabled(m_text.readsBack());
    m_edit->setFocus(Qt::OtherFocusReason);
    showLength();
    Q_EMIT loaded();
}

void LargeTextEditor::showLength()
{
    if (!m_text.readsBack()) {
        m_status->setText(tr("This text holds characters the editor needs for itself: it can be read here, "
                             "not changed."));
        return;
    }
    const QString length = ShownText::lengthText(m_text.text());
    m_status->setText(isModified() ? tr("%1 before your changes").arg(length) : length);
}

bool LargeTextEditor::isModified() const
{
    return m_loaded && m_edit->document()->isModified();
}

QString LargeTextEditor::text() const
{
    // Unchanged text is returned as it came, without a trip through the document. This also covers
    // an editor still loading, whose document is incomplete.
    if (!isModified())
        return m_text.text();
    return m_text.textFor(EditableText::documentText(m_edit->document()));
}

QString LargeTextEditor::status() const
{
    return m_status->text();
}

bool LargeTextEditor::save()
{
    if (!m_loaded || !m_text.readsBack() || m_saving)
        return false;
    if (!isModified()) {
        m_discardAsked = true;
        close();
        return true;
    }
    m_saving = true;
    m_handed = false;
    m_edit->setReadOnly(true);
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    QTextDocument *document = m_edit->document();
    // characterCount includes the final paragraph mark, so up to 262,143 characters in the
    // document go this way.
    if (document->characterCount() <= kAtOnceChars) {
        hand(text());
        // A writer that has accepted leaves both flags clear, which gives true. A refusal leaves
        // the document modified and a pending writer leaves m_saving set, so both give false.
        return !m_saving && !isModified();
    }
    // Read back a line at a time between turns of the event loop, then
    // undo the marks on the thread pool.
    m_status->setText(tr("Saving…"));
    m_collected.clear();
    m_collected.reserve(document->characterCount());
    m_nextBlock = document->begin();
    m_collectSteps.start();
    return false;
}

void LargeTextEditor::collectStep()
{
    QElapsedTimer clock;
    clock.start();
    while (m_nextBlock.isValid() && clock.elapsed() < kStepMs) {
        // The clock is read once per 64 lines. A newline is added only when another line follows,
        // so three lines are joined by two newlines and no extra one ends the text.
        for (int k = 0; k < 64 && m_nextBlock.isValid(); ++k) {
            m_collected += m_nextBlock.text();
            m_nextBlock = m_nextBlock.next();
            if (m_nextBlock.isValid())
                m_collected += QLatin1Char('\n');
        }
    }
    if (m_nextBlock.isValid()) {
        // Collecting counts as the first half of the save: 600,000 of 1,000,000 characters is 60,
        // shown as 30 %.
        const int percent = int(qint64(m_collected.size()) * 100 / qMax(m_edit->document()->characterCount(), 1));
        m_status->setText(tr("Saving… %1 %").arg(percent / 2));
        return;
    }
    m_collectSteps.stop();
    const QString edited = std::exchange(m_collected, QString());
    const EditableText marks = m_text;
    // The outcome is dropped with this window.
    BackgroundJob::start(BackgroundPools::LongTexts, this,
                         [this, marks, edited](const std::atomic<bool> &) -> BackgroundJob::Outcome {
        const QString text = marks.textFor(edited);
        return [this, text] {
            // finishSavesNow may have handed the text over while the job ran.
            if (m_saving && !m_handed)
                hand(text);
        };
    });
}

void LargeTextEditor::hand(const QString &text)
{
    // Set before the writer is called, so that finishSavesNow passes over this save from here on.
    m_handed = true;
    if (!m_writer) {
        saveEnded(m_writerLost.isEmpty() ? tr("There is nowhere to save it.") : m_writerLost);
        return;
    }
    m_status->setText(tr("Saving…"));
    // The writer may answer after the window is gone; the guarded pointer then drops the answer.
    const QPointer<LargeTextEditor> self(this);
    m_writer(text, [self](const QString &refusal) {
        if (self)
            self->saveEnded(refusal);
    });
}

void LargeTextEditor::saveEnded(const QString &refusal)
{
    if (!m_saving)
        return;
    m_saving = false;
    m_cancel->setEnabled(true);
    if (!refusal.isEmpty()) {
        m_edit->setReadOnly(false);
        m_save->setEnabled(true);
        m_status->setText(tr("Not saved: %1 Your text is still here.").arg(refusal));
        Q_EMIT savingEnded();
        return;
    }
    // The order matters: setModified emits modificationChanged, whose handler clears
    // m_discardAsked, so the flag is set after it. Slots of saved() already find the window
    // unmodified and no longer saving.
    m_edit->document()->setModified(false);
    m_discardAsked = true;
    Q_EMIT saved();
    Q_EMIT savingEnded();
    // Taking a long text apart costs the event loop a turn of its own.
    QTimer::singleShot(0, this, &QWidget::close);
}

void LargeTextEditor::cancel()
{
    if (m_saving)
        return;
    // The flag is shared with closeEvent: Cancel followed by the title bar's close button counts
    // as first and second request.
    if (isModified() && !m_discardAsked) {
        m_discardAsked = true;
        m_status->setText(tr("Your changes are not saved. Cancel again to let them go."));
        return;
    }
    m_discardAsked = true;
    close();
}

void LargeTextEditor::letGo()
{
    if (isModified())
        qCWarning(lcWidgets) << "a text window closes with changes that were not saved:" << windowTitle();
    // closeEvent still holds the window back while a save is under way; saveEnded closes it once
    // the writer accepts.
    m_discardAsked = true;
    close();
}

void LargeTextEditor::closeEvent(QCloseEvent *event)
{
    if (m_saving) {
        // The text is not written yet: the window goes when it is.
        m_closeHeld = true;
        event->ignore();
        return;
    }
    if (isModified() && !m_discardAsked) {
        m_discardAsked = true;
        m_status->setText(tr("Your changes are not saved. Close again to let them go."));
        event->ignore();
        return;
    }
    m_steps.stop();
    event->accept();
    // A quit this window held back while it saved goes on once it is gone.
    const QWidget *owner = parentWidget();
    // A hidden owner is taken as the sign that the program was closing. The quit is queued so that
    // this close finishes first.
    if (m_closeHeld && owner && !owner->window()->isVisible() && QGuiApplication::quitOnLastWindowClosed())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
