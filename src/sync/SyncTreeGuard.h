#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// Keeps received parent links (super_uid of projects, contexts and items)
// from making a row its own ancestor or nesting rows too deeply. The links
// of a table are read once per document and then followed in memory, as
// the document changes them. Heights below a row are kept as upper bounds,
// so a row a document moved away still counts where it was.
class SyncTreeGuard
{
public:
    // Levels from the top level down to the deepest row (the top is 1).
    static constexpr int kMaxDepth = 64;

    explicit SyncTreeGuard(QSqlDatabase db) : m_db(db) {}

    static bool isTreeTable(const QString &table);

    // Whether the row uid may hang below parent (empty: the top level).
    // False with the reason when it may not; false with an empty reason
    // when the links cannot be read.
    bool allows(const QString &table, const QString &uid, const QString &parent, QString *reason);
    // What the database now holds: uid below parent / uid gone.
    void placed(const QString &table, const QString &uid, const QString &parent);
    void removed(const QString &table, const QString &uid);

private:
    struct Node
    {
        QString parent;
        int height = 0; // levels below the row, at most kMaxDepth + 1
    };
    using Tree = QHash<QString, Node>;

    Tree *tree(const QString &table);
    static void raiseHeights(Tree &nodes, QString from, int height);

    QSqlDatabase m_db;
    QHash<QString, Tree> m_trees;
};
