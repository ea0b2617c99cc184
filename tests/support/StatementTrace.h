#pragma once

// Turns the per-statement trace ("tessaly.sql", lines beginning "SQL: ")
// on while it lives, whatever the environment's logging rules say; count
// the lines with a LogCapture.
class StatementTrace
{
public:
    StatementTrace();
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;
};
