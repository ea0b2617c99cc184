#pragma once

#include "EditableText.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// A window of its own for a text too long to edit where it is shown (a
// note, a name, a field of the details window). It takes the text in
// steps of a few milliseconds, so the window it came from never waits, and
// shows long lines in pieces (EditableText). Save hands the whole text,
// read back exactly, to the writer its opener gave; nothing is written
// when nothing was changed. A write the writer refuses keeps the window
// open with the text as typed. A long text is read back in steps too and
// put together on the thread pool; the window stays open, read-only, until
// its writer says it is written.
class LargeTextEditor : public QWidget
{
    Q_OBJECT
public:
    // Writes the text where it belongs; returns why it could not (empty
    // when it was written).
    using Writer = std::function<QString(const QString &text)>;
    // The same for a write that may end later: done gets why it could not
    // (empty when it was written), on this thread, once.
    using Done = std::function<void(const QString &refusal)>;
    using LaterWriter = std::function<void(const QString &text, const Done &done)>;
    // Texts up to this many characters are read back and handed over at
    // once; longer ones in steps.
    static constexpr qsizetype kAtOnceChars = 1 << 18;

    // Opens the editor of `key` over the window of `near`, or brings up the
    // one already open for it. `title` names what is edited, `reason` says
    // why it is edited here.
    static LargeTextEditor *open(QWidget *near, const QString &key, const QString &title, const QString &reason,
                                 const QString &text, const Writer &writer);
    // The same for a text still to be read (a long note from the
    // database): the window says it is loading until takeText. *awaiting
    // tells whether the editor returned waits for it (false for one
    // already open for key).
    static LargeTextEditor *openAwaiting(QWidget *near, const QString &key, const QString &title,
                                         const QString &reason, const LaterWriter &writer, bool *awaiting);
    // The editor open for key, if any.
    static LargeTextEditor *find(const QString &key);

    ~LargeTextEditor() override;

    QString key() const { return m_key; }
    bool isLoaded() const { return m_loaded; }
    bool isModified() const;
    // Whether a save is under way (the text is read-only meanwhile).
    bool isSaving() const { return m_saving; }
    // The whole text as it would be saved.
    QString text() const;
    QPlainTextEdit *textEdit() const { return m_edit; }
    // The line under the text: loading, length, or what went wrong.
    QString status() const;
    // The text an awaiting editor was opened for; taken in as open() takes
    // it. Ignored by an editor that has its text.
    void takeText(const QString &text);
    // The text an awaiting editor was opened for cannot be had: said, and
    // nothing can be saved.
    void tellUnread(const QString &why);
    // What the text came from is gone (its database closed): Save no
    // longer writes it, says why, and keeps the text to be copied.
    void loseWriter(const QString &why);
    // For a way out that never returns to the event loop (the display
    // gone): each save under way hands its whole text to its writer now,
    // on the application's thread, rather than in steps.
    static void finishSavesNow();

public Q_SLOTS:
    // Writes a changed text and closes; true when it was written or nothing
    // had changed. A long text, or a writer that ends later, gives false
    // while the write is under way: saved() tells when it is done, the
    // status line when it was refused.
    bool save();
    // Closes; a changed text is only let go at the second request.
    void cancel();
    // Closes without asking (the program ends without a word from the
    // user): a changed text that was not saved is let go.
    void letGo();

Q_SIGNALS:
    void loaded();
    void saved();
    // A save under way has ended, written or not (saved() comes first when
    // it was written).
    void savingEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    LargeTextEditor(QWidget *parent, const QString &key, const QString &title, const QString &reason,
                    const QString &text, const LaterWriter &writer);
    static LaterWriter atOnce(const Writer &writer);
    void startLoading();
    void loadStep();
    void showLength();
    void collectStep();
    void hand(const QString &text);
    void saveEnded(const QString &refusal);

    QString m_key;
    LaterWriter m_writer;
    QString m_writerLost;
    EditableText m_text;
    qsizetype m_shownUpTo = 0;
    bool m_loaded = false;
    bool m_awaiting = false;
    bool m_discardAsked = false;
    bool m_saving = false;
    // The save under way has given its text to the writer.
    bool m_handed = false;
    // A close asked for while saving, which the window put off.
    bool m_closeHeld = false;
    QTimer m_steps;
    // A save in steps: the editor's lines read so far, and the next one.
    QTimer m_collectSteps;
    QString m_collected;
    QTextBlock m_nextBlock;
    QLabel *m_reason = nullptr;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
