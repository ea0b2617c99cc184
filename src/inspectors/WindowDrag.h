#pragma once

class QWidget;

// The drag state of a frameless declarative window. Its file reports the
// pointer in coordinates of an item that moves with the window (its title
// bar, or its size grip), so every call applies the pointer's offset from
// the start point and thereby brings the start point back under it.
class WindowDrag
{
public:
    // Keeps the start point.
    void start(int x, int y);
    // Moves the window by the offset from the start point.
    void move(QWidget *window, int x, int y) const;
    // Grows or shrinks the window by the offset, down to its minimum size;
    // its position stays.
    void resize(QWidget *window, int x, int y) const;

private:
    bool atStart(int x, int y) const { return x == m_startX && y == m_startY; }

    int m_startX = 0;
    int m_startY = 0;
};
