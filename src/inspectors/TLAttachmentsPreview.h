#pragma once

#include "WindowDrag.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class ActionModel;
class BWDeclarativeView;

// A floating tool window that shows the attachments of the selected item.
// Its face is "TLAttachmentsPreview.qml": the window publishes the item's
// title and its attachment records, copies pictures to temporary files for
// the file to show, removes attachments on its request and keeps its own
// geometry. While hidden it only remembers the selected item.
class TLAttachmentsPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TLAttachmentsPreview(QWidget *parent = nullptr);
    ~TLAttachmentsPreview() override;

    // Activated again when the preview hides; not owned.
    void setMainWindow(QWidget *window);
    // A fresh item model in place of the old one (after the database changed).
    void setupModel();

    void loadItemFromIndex(const QModelIndex &index);
    void loadItemFromUID(const QString &uid);
    void displayItemFromUID(const QString &uid);

    QString currentItemUID() const { return m_currentItemUID; }
    BWDeclarativeView *view() const { return m_view; }
    // Copies handed to the file that are still on disk.
    QStringList tempFiles() const { return m_tempFiles; }

    // The window's place on a screen of that geometry when none is stored.
    static QRect defaultGeometry(const QRect &screen);
    // Small enough for any screen, large enough for the list and the preview.
    static QSize minimumWindowSize() { return QSize(360, 220); }

Q_SIGNALS:
    void openViewerForAttachment(QString uid);
    void attachmentsChangedForUID(QString uid);

public Q_SLOTS:
    void Resize(QSize size);
    void ReviewDataChanged();
    void CloseButtonClicked();
    void startResizeTrigger(int x, int y);
    void resizeTrigger(int x, int y);
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);
    void openExternalViewerForAttachment(QString uid);
    QVariant attachmentTempFileForUID(QString uid);
    void removeAttachment(QString uid);
    void hide();
    void show();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createPropertiesView();
    void readSettings();
    void writeSettings();
    void setURLFromString(const QString &url, const QString &title);
    void setAttachmentModel(const QList<QObject *> &list);
    // Removes the first count copies of the list (all for -1); those that
    // are gone are forgotten, the others are tried again next time.
    void removeTempFiles(qsizetype count = -1);
    // A change of items the window's queue has written: the item on show
    // is read again when it is one of them.
    void queuedChangeDone(const QStringList &uids);

    BWDeclarativeView *m_view = nullptr;
    QString m_currentItemUID;
    WindowDrag m_drag;
    QPointer<QWidget> m_mainWindow;
    ActionModel *m_actionModel = nullptr;
    QStringList m_tempFiles;
    // The records the view shows; released once a new list replaces them.
    QList<QObject *> m_records;
    // Attachments removed here whose removal the window's queue may not
    // have written yet: not shown again meanwhile.
    QSet<QString> m_removing;
};
