#pragma once

#include <QList>
#include <QStringList>

// What changed between an item's stored context links and the tokens its
// editor shows. Tokens are [context uid, role, subject]; two tokens are the
// same link when uid and role match, whatever the subject.
struct ContextTokenDiff
{
    QList<QStringList> removed; // stored links the editor no longer shows
    QList<QStringList> added;   // tokens the editor shows that are not stored

    static ContextTokenDiff between(const QList<QStringList> &stored, const QList<QStringList> &edited);
    bool isEmpty() const { return removed.isEmpty() && added.isEmpty(); }
};
