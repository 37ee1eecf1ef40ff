#pragma once
// Stand-ins for other programs of the user saving the same files: test code run in processes
// of their own, and a short wait for a lock that another holds.
#include "common/TextFile.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace OtherPrograms {

// Each child runs its function and ends, its exit code telling whether the function answered
// true. A child of root first becomes the user "nobody", whom permissions bind as they bind a user.
enum Outcome { Passed, Failed, CannotBecomeUser };

inline constexpr uid_t kNobody = 65534;

// Starts every function in a child of its own, all at once, and waits for all of them: the
// worst outcome.
inline Outcome RunAll(const std::vector<std::function<bool()>>& bodies)
{
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(CannotBecomeUser);
            _exit(body() ? Passed : Failed);
        }
        if (pid > 0) children.push_back(pid);
    }
    Outcome worst = children.size() == bodies.size() ? Passed : Failed;
    for (const pid_t pid : children) {
        int status = 0;
        const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        const Outcome outcome = exited ? static_cast<Outcome>(WEXITSTATUS(status)) : Failed;
        if (outcome == CannotBecomeUser || (outcome == Failed && worst == Passed)) worst = outcome;
    }
    return worst;
}

// Saves give up on a held lock after a moment, for the life of the object.
class ShortLockWait {
public:
    ShortLockWait() { TextFile::SetLockWait(std::chrono::milliseconds(50)); }
    ~ShortLockWait() { TextFile::SetLockWait({}); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;
};

}  // namespace OtherPrograms
