#pragma once

#include <QStyledItemDelegate>

#include <memory>

class BWTagLabel;

// Paints and edits the name column of the project tree: the standard row,
// then the open-item count badge with its status dot at the right edge and
// the run-status mark on the icon. Only projects and contexts get an
// editor (a borderless line edit); a name too long for it opens in a
// window of its own (LargeTextEditor). Names are painted only as far as a
// row shows them.
class BWStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BWStyledItemDelegate(QObject *parent = nullptr);
    ~BWStyledItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public Q_SLOTS:
    // For a line edit's own signal: commits it, then closes it.
    void commitAndCloseEditor();

private:
    // A name too long for the line edit goes to a window of its own.
    void openLongName(QWidget *viewport, const QModelIndex &index, const QString &name) const;

    // Only renders badges into pixmaps; never shown.
    std::unique_ptr<BWTagLabel> m_badge;
};
