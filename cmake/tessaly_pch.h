// Qt headers nearly every file includes, precompiled once per target; each
// group only where the target links that module.
#pragma once

#ifdef __cplusplus
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QAbstractItemModel>
#if __has_include(<QPainter>)
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#endif
#if __has_include(<QWidget>)
#include <QApplication>
#include <QLabel>
#include <QWidget>
#endif
#if __has_include(<QSqlDatabase>)
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#endif
#endif
