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

// Uids of the rows the tree always has and of the lists they show. The
// GLOBAL ones are rows of tlprojects; the INTERNAL ones exist only in the
// tree (Tomorrow only as the target of a quick drop).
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
inline const QString ReviewOverdue = QStringLiteral("INTERNAL REVIEW OVERDUE");
inline const QString ReviewToday = QStringLiteral("INTERNAL REVIEW TODAY");
inline const QString ReviewTomorrow = QStringLiteral("INTERNAL REVIEW TOMORROW");
inline const QString ReviewThisWeek = QStringLiteral("INTERNAL REVIEW THIS WEEK");
inline const QString ReviewSomeday = QStringLiteral("INTERNAL REVIEW SOMEDAY");
}

// Keys of the scope bar's first filters, which name no project or context:
// every row, and the rows with no context.
namespace ScopeFilterUid {
inline const QString All = QStringLiteral("INTERNAL DISPLAY ALL");
inline const QString NoContext = QStringLiteral("INTERNAL DISPLAY NONE");
}
