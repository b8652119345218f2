/*
 * On x86-64, builds a seccomp BPF program that answers chosen system calls itself and installs it
 * on the calling thread. The program checks the architecture, loads the call number, then runs one
 * compare-and-return pair per filtered call, and allows whatever is left. On other architectures
 * nothing is installed and false is returned.
 */
#include "support/Syscalls.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <vector>

namespace testsupport {

namespace {

// The rename is stopped as the machine going off would stop it: SIGKILL, nothing written after it.
void KillAtOnce(int) {
    ::kill(::getpid(), SIGKILL);
}

}  // namespace

bool FilterSyscalls(bool noLinks, bool killAtRename, int linkErrno) {
#if defined(__x86_64__)
    // A call made under another architecture's numbering fails the first jump and is allowed. A
    // match skips one instruction and lands on the load of nr.
    std::vector<sock_filter> f = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto answer = [&](unsigned nr, unsigned ret) {
        // A match (jt 0) falls onto the return just below. A mismatch (jf 1) skips it to the next
        // pair, so pairs chain in push order.
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, ret));
    };
    if (noLinks) {
        // Only the SECCOMP_RET_DATA bits carry the errno; the caller gets -1 with that errno.
        answer(__NR_link, SECCOMP_RET_ERRNO | (static_cast<unsigned>(linkErrno) & SECCOMP_RET_DATA));
        answer(__NR_linkat, SECCOMP_RET_ERRNO | (static_cast<unsigned>(linkErrno) & SECCOMP_RET_DATA));
    }
    if (killAtRename) {
        struct sigaction act {};
        act.sa_handler = KillAtOnce;
        // The SIGSYS handler is set before the filter exists, so the first trapped rename already
        // finds it.
        if (::sigaction(SIGSYS, &act, nullptr) != 0) return false;
        answer(__NR_rename, SECCOMP_RET_TRAP);
        answer(__NR_renameat, SECCOMP_RET_TRAP);
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    // The kernel refuses a filter from an unprivileged process unless no-new-privs is set first.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
#else
    (void)noLinks;
    (void)killAtRename;
    (void)linkErrno;
    return false;
#endif
}

}  // namespace testsupport
