#pragma once

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

namespace testsupport {

// Counts the calls a thread makes to give memory back to the system (madvise, munmap), as the system sees
// them. From Watch() on, every such call of the thread that called it (and of the threads it starts
// afterwards) waits until a thread of this class, started before, has looked at who made it, counted it
// when it came from the watched thread and let it go on as it was: the calls do what they did, a moment
// later. The filter stays with those threads for the rest of their lives. Header only: the benchmarks count
// too.
class GivingBackCalls {
public:
    // Watches the calling thread from now on. False where the system cannot filter system calls so.
    static bool Watch() {
#if defined(__x86_64__) && defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE)
        Watched() = static_cast<pid_t>(::syscall(SYS_gettid));
        if (Installed()) return true;
        // The looking thread is started first: it must not be filtered itself.
        int handOver[2];
        if (::pipe(handOver) != 0) return false;
        std::thread([in = handOver[0]] { Look(in); }).detach();
        sock_filter f[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_madvise, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_munmap, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof f / sizeof f[0]), f};
        int listener = -1;
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            listener = static_cast<int>(
                ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        const bool handed = ::write(handOver[1], &listener, sizeof listener) == sizeof listener;
        ::close(handOver[1]);
        if (!handed) return false;
        Installed() = listener >= 0;
        return Installed();
#else
        return false;
#endif
    }
    // The watched thread's calls so far.
    static long Count() {
        return Calls().load();
    }

private:
    static std::atomic<long>& Calls() {
        static std::atomic<long> calls{0};
        return calls;
    }
    static std::atomic<pid_t>& Watched() {
        static std::atomic<pid_t> watched{0};
        return watched;
    }
    static bool& Installed() {
        static bool installed = false;
        return installed;
    }
#if defined(__x86_64__) && defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE)
    // Takes every stopped call, counts it when the watched thread made it, and lets it go on. Allocates
    // nothing: a stopped call may hold the allocator's locks.
    static void Look(int in) {
        int listener = -1;
        const bool got = ::read(in, &listener, sizeof listener) == sizeof listener;
        ::close(in);
        if (!got || listener < 0) return;
        for (;;) {
            seccomp_notif call;
            std::memset(&call, 0, sizeof call);
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
                if (errno == EINTR || errno == ENOENT) continue;
                return;
            }
            if (static_cast<pid_t>(call.pid) == Watched()) ++Calls();
            seccomp_notif_resp answer;
            std::memset(&answer, 0, sizeof answer);
            answer.id = call.id;
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
    }
#endif
};

}  // namespace testsupport
