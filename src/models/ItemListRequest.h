#pragma once

#include <QDateTime>
#include <QString>

// What one rebuild of the item list hands the item model.
struct ItemListRequest
{
    QString listUID;
    int listMode = 0;
    QString searchText;
    QDateTime from;
    QDateTime to;
    int kindMask = 7;
    int completion = 1;
    int flat = 0;
    QString projectFilterUID;
    QString contextFilterUID;
    int sortOrder = 0;
    int protectionLevel = 0;
};
