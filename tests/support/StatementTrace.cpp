#include "StatementTrace.h"

#include <QLoggingCategory>

namespace {
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// A category filter, since the rules of the test environment would
// override setFilterRules.
void traceStatements(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "tessaly.sql") == 0)
        category->setEnabled(QtDebugMsg, true);
}
}

StatementTrace::StatementTrace()
{
    g_previousFilter = QLoggingCategory::installFilter(traceStatements);
}

StatementTrace::~StatementTrace()
{
    QLoggingCategory::installFilter(g_previousFilter);
    g_previousFilter = nullptr;
}
