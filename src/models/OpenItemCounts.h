#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// Open items (neither deleted nor completed, and at most at the given
// protection level) of projects and contexts, on the connection "MASTER"
// unless another is given.
// An item linked to a context by two link rows (plainly and in a role, as
// older versions and peers stored it) counts once, as its list shows it.
class OpenItemCounts
{
public:
    enum Kind { Projects, Contexts };

    // Count text of one project or context: the empty text when the
    // statement fails.
    static QString forProject(const QString &uid, int protectionLevel);
    static QString forContext(const QString &uid, int protectionLevel);

    // Every project's (or context's) count in one grouped statement.
    static OpenItemCounts load(Kind kind, int protectionLevel);
    static OpenItemCounts load(Kind kind, int protectionLevel, const QSqlDatabase &db);

    // The same text forProject/forContext would give for the uid.
    QString countFor(const QString &uid) const;
    bool isValid() const { return m_valid; }

private:
    QHash<QString, QString> m_counts;
    bool m_valid = false;
};
