#pragma once

#include <cerrno>

namespace testsupport {

// For the calling thread and the threads it starts after (in a forked child: the whole child), from now
// on: the kernel answers link(2) as on a file system without hard links, when noLinks, with linkErrno
// (EPERM, what such a file system gives; a share of one may answer EACCES or EOPNOTSUPP); and kills the
// process at its first rename(2) over a name (the swap of a restore or repair puts its file in place of the
// database so; a rename that must not replace goes through renameat2 and is let through), when
// killAtRename. Nothing of the program is replaced: its own calls meet the kernel's answers. A process
// killed so ends by SIGKILL. False where the kernel or the machine cannot filter system calls.
bool FilterSyscalls(bool noLinks, bool killAtRename, int linkErrno = EPERM);

}  // namespace testsupport
