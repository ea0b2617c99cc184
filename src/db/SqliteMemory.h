#pragma once

// Where the SQLite library takes its memory from. A statement that writes a
// large value builds the whole row in one block first, and SQLite holds
// the file's only write lock meanwhile: in fresh memory of small pages the
// faults alone cost about 3 ms per MB, so such blocks come from large
// pages instead.
class SqliteMemory
{
public:
    // Before the library's first use in the process; later calls, and calls
    // once the library has started, change nothing.
    static void install();
    // Whether the library takes its memory from here.
    static bool isInstalled();
};
