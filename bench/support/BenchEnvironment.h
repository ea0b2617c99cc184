#pragma once

#include <QString>

class QCoreApplication;

// A benchmark's private HOME, settings and temporary folder, so that a run
// never touches the user's own Tessaly settings or data. Make one before
// the application object; the folder goes when it is destroyed.
class BenchEnvironment
{
public:
    BenchEnvironment();
    ~BenchEnvironment();
    BenchEnvironment(const BenchEnvironment &) = delete;
    BenchEnvironment &operator=(const BenchEnvironment &) = delete;

    bool isValid() const { return !m_root.isEmpty(); }
    QString root() const { return m_root; }

    // The application names the program uses (its settings live under them).
    static void prepareApplication(QCoreApplication &app);

private:
    QString m_root;
};
