#pragma once

#include <QString>

// The ten values of every row of the project tree, in column order.
namespace ProjectColumn {
enum Column : int {
    Name = 0,
    Type = 1,
    Uid = 2,
    Count = 3,
    Category = 4,
    Flagged = 5,
    Status = 6,
    RunStatus = 7,
    TaskPriority = 8,
    TaskType = 9,
    ColumnCount = 10
};
}

// Node type letters held in column 1.
namespace ProjectNodeType {
inline const QString Section = QStringLiteral("I");
inline const QString FixedList = QStringLiteral("F");
inline const QString ReviewList = QStringLiteral("R");
inline const QString Project = QStringLiteral("P");
inline const QString Context = QStringLiteral("C");
}

// Uids of the rows the tree always has. The GLOBAL ones are rows of
// tlprojects; the INTERNAL ones exist only in the tree.
namespace ProjectTreeUid {
inline const QString Inbox = QStringLiteral("GLOBAL INBOX");
inline const QString Completed = QStringLiteral("GLOBAL COMPLETED");
inline const QString Trash = QStringLiteral("GLOBAL DELETED");
inline const QString FocusSection = QStringLiteral("INTERNAL FOCUS");
inline const QString ProjectsSection = QStringLiteral("INTERNAL PROJECTS");
inline const QString ContextsSection = QStringLiteral("INTERNAL CONTEXTS");
inline const QString ArchiveSection = QStringLiteral("INTERNAL ARCHIVE");
inline const QString ProjectDashboard = QStringLiteral("INTERNAL PROJECT DASHBOARD");
inline const QString ReviewNextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
inline const QString ReviewFlagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
inline const QString ReviewEverything = QStringLiteral("INTERNAL REVIEW EVERYTHING");
}
