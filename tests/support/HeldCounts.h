#pragma once

#include <QString>

// Holds every statement that counts (calls count() or sum()) on a
// connection opened off the window's thread to one SQLite file, from its
// preparation until release() (or 20 s), so that a test sees what the
// window does while counts in the background are on their way; with
// AlsoIndexes the statements that add an index too. Only connections
// opened while it lives are held; the window's own connection never is.
// Released when it goes.
class HeldCounts
{
public:
    enum Also { NothingElse, AlsoIndexes };
    explicit HeldCounts(const QString &file, Also also = NothingElse);
    ~HeldCounts();
    HeldCounts(const HeldCounts &) = delete;
    HeldCounts &operator=(const HeldCounts &) = delete;

    void release();
    // Statements waiting now.
    int waiting() const;
};
