#pragma once

#include <QObject>
#include <QString>

// Static helpers shared by every layer: uids and quoting here; dates,
// durations, repeat rules, token boxes and level names beside them.
class BWHelper : public QObject
{
    Q_OBJECT
public:
    explicit BWHelper(QObject *parent = nullptr) : QObject(parent) {}

    // A new row key: UTC time to the millisecond, " +0000/" and the host name.
    static QString createNewUID();
    // The whole-second form, used for contexts and link rows made by pickers.
    static QString createNewUIDSeconds();

    // Doubles every single quote. Statements bind their values; this stays
    // for callers that build texts meant for other programs.
    static QString escapeSQLQuotes(QString text);
};
