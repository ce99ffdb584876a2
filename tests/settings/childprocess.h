#pragma once

// Runs a piece of a test in a forked child, so process-wide limits and a
// dropped identity don't touch the test runner itself.

#include <QtGlobal>

#include <functional>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace childprocess {

// Exit code the child uses when it could not give up root.
constexpr int cannotDropPrivileges = 125;

// Tests run as root, where file permissions stop nothing: the child becomes
// "nobody" first, so a read-only folder or unreadable file really is one.
// Returns the child's exit code, or -1 when it died from a signal.
inline int run(const std::function<int()> &body, bool asNobody)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (asNobody && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(cannotDropPrivileges);
        }
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace childprocess
#endif
