#pragma once

#include <QQuickWidget>
#include <QSize>
#include <QString>
#include <QVariant>

// The declarative face of the pickers and tool windows: a Qt Quick view
// that loads its file from the QML folder beside the executable, clears to
// transparent so that the window shows only what the file paints, and
// reports the size of its scene.
class BWDeclarativeView : public QQuickWidget
{
    Q_OBJECT
public:
    explicit BWDeclarativeView(QWidget *parent = nullptr);
    ~BWDeclarativeView() override;

    // appDirPath() + "/QML/" + fileName.
    static QString filePath(const QString &fileName);

    // Loads the file; logs its name and path, and the first error behind
    // "++++++++++++". Returns whether a root object was made.
    bool loadFile(const QString &fileName);

    // Calls a root function without arguments; false when there is no root
    // object or it has no such function.
    bool invokeRootFunction(const char *name);

    // The transparent style ("background:transparent") and the translucent
    // attribute, for windows whose own background must not show through.
    void setTranslucent(bool translucent);

    // Sets a context property on the root context.
    void publish(const QString &name, const QVariant &value);
    QVariant published(const QString &name) const;

    // Makes the window that hosts a view show only what the view paints:
    // transparent style, translucent background and the given window flags.
    static void dressHostWindow(QWidget *host, Qt::WindowFlags flags);
    // Makes the view the only content of the host, through a vertical box
    // layout without margins or spacing.
    void fillHost(QWidget *host);

Q_SIGNALS:
    void sceneResized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void rootSizeChanged();

private:
    void watchRootObject();

    QSize m_sceneSize;
    bool m_resizing = false;
};
