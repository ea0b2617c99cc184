#pragma once

#include "ItemFixture.h"
#include "TLActionDetailsViewDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class BWActionBarButton;
class BWTokenizedLineEdit;
class QLabel;
class QLineEdit;
class QTextEdit;

// One item row editor opened by a delegate over a shown host widget, the
// way the item tree opens it: createEditor, updateEditorGeometry, then
// setEditorData.
class ItemEditorFixture
{
public:
    ItemEditorFixture();
    ~ItemEditorFixture();

    // The open items of list "P" at the highest protection level, read again.
    ActionModel &model();
    void reloadModel();
    QModelIndex indexOf(const QString &uid) const;

    // A style option of the given row width and the edited row's height.
    QStyleOptionViewItem option(int width = 600) const;
    // Builds the editor only; fills and places it unless told not to.
    QWidget *open(const QString &uid, int width = 600, bool fillAndPlace = true);
    QWidget *editor() const { return m_editor; }
    void commit();
    // Closes the pickers, deletes the editor and lets go of the model, so
    // that the next row of a test edits on a database of its own with the
    // same delegate, as a tree's delegate edits one row after another.
    void startOver();

    TLActionDetailsViewDelegate &delegate() { return m_delegate; }
    QWidget &host() { return *m_host; }
    bool windowActive() const { return m_windowActive; }

    QLineEdit *field(const QString &name) const;
    QLabel *label(const QString &name) const;
    QTextEdit *comment() const;
    BWTokenizedLineEdit *contexts() const;
    BWActionBarButton *button(const QString &name) const;

    // Height the comment box takes for a comment at a row width: the
    // comment plus one spare line, measured in Arial 8, at most 225.
    static int commentBoxHeight(const QString &comment, int width);

private:
    TLActionDetailsViewDelegate m_delegate;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<ActionModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QPointer<QWidget> m_editor;
    QModelIndex m_index;
    bool m_windowActive = false;
};
