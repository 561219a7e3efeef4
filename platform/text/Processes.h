#pragma once
// Which run of a program a process of this computer is. A process id alone
// may have been given to another process since; its start time tells.

#include <QtGlobal>

namespace cadrelle::text {

// The start of process pid of this computer, in clock ticks since the
// computer booted (field 22 of /proc/PID/stat; the fields are counted after
// the command name's closing parenthesis, since the name may hold blanks
// and parentheses); 0 when no such process runs or it cannot be read.
// zombie, when given, is set when the process has ended and waits for its
// parent.
quint64 processStartTicks(qint64 pid, bool* zombie = nullptr);

} // namespace cadrelle::text
