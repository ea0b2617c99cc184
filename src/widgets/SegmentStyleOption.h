#pragma once

#include <QIcon>
#include <QStyleOption>

// Where a segment stands in its bar; the ends are painted rounded.
enum SegmentPosition { FirstSegment = 0, MiddleSegment = 1, LastSegment = 2, OnlySegment = 3 };

// Everything a segmented bar needs to paint one segment.
class SegmentStyleOption : public QStyleOption
{
public:
    QString title; // only the date strip has one
    QString text;
    QIcon icon;
    QSize iconSize;
    SegmentPosition position = OnlySegment;
};
