#pragma once

#include "BWPopOver.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariant>

class BWDeclarativeView;

// Base of the item editor's pickers: a frameless, transparent pop-over
// whose whole face is a declarative view on a QML file of its own. The
// file reads context properties, calls the picker's public slots through
// "QtHandler", and offers root functions the picker invokes after every
// preset. Pickers never place themselves; the button that opens one gives
// it its direction and geometry.
class TLPickerPopOver : public BWPopOver
{
    Q_OBJECT
public:
    explicit TLPickerPopOver(QWidget *parent = nullptr);
    ~TLPickerPopOver() override;

    // Its window is activated again when the shown pop-over hides; not owned.
    void setOwnerWidget(QWidget *owner);
    QWidget *ownerWidget() const { return m_owner; }

    BWDeclarativeView *view() const { return m_view; }
    // True while the picker publishes a preset; value call-backs then
    // write nothing.
    bool isLoading() const { return m_loading; }
    // The item row last preset; invalid at first and after the row or its
    // model went away.
    QModelIndex editedIndex() const { return m_editedIndex; }

    QSize sizeForPopOver() const override;

public Q_SLOTS:
    void show() override;
    void hide() override;

protected:
    // Raises the loading flag for its lifetime (loads may nest: the base
    // properties are published inside each picker's own).
    class LoadingScope
    {
    public:
        explicit LoadingScope(TLPickerPopOver *picker);
        ~LoadingScope();
        LoadingScope(const LoadingScope &) = delete;
        LoadingScope &operator=(const LoadingScope &) = delete;

    private:
        TLPickerPopOver *m_picker;
        bool m_wasLoading;
    };

    // Builds the view, publishes the initial properties and loads the file.
    // Called once, by each picker's own constructor, so that the virtual
    // calls reach the picker's class.
    void createPropertiesView(const QString &fileName);
    // Publishes QtWindow, QtHandler, qtWindowGotFocus (0) and
    // qtPickerDirection. Overrides publish their own values, then call it.
    virtual void initPropertiesForQML();
    void publishWindowProperties();
    void publish(const QString &name, const QVariant &value);

    // One value property of a preset: published first as the dummy, so that
    // the view sees a change even when the value stays the same.
    struct PresetValue
    {
        QString property;
        QVariant dummy;
        QVariant value;
    };
    // Publishes a preset under the loading flag: every dummy, the focus as
    // the integer 0, every value, then onPresetValuesCompleted() and the
    // further root functions given.
    void loadPreset(const QList<PresetValue> &values, const QList<const char *> &furtherRootFunctions = {});
    bool invokeRootFunction(const char *name);
    void setEditedIndex(const QModelIndex &index) { m_editedIndex = index; }

    void changeEvent(QEvent *event) override;

private:
    BWDeclarativeView *m_view = nullptr;
    QPointer<QWidget> m_owner;
    QPersistentModelIndex m_editedIndex;
    bool m_loading = false;
};
