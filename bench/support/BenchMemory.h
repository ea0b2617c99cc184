#pragma once

#include <QtGlobal>

// This process's memory as the kernel counts it (/proc/self/status).
namespace BenchMemory {

// A field such as "VmRSS:" or "VmHWM:" in MB; -1 when it cannot be read.
qint64 statusMb(const char *field);
// Starts the peak ("VmHWM:") again from what is resident now.
void resetPeak();

} // namespace BenchMemory
