#pragma once
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace writer {

// A word-processor process a step started: it is known by its process id only, and ending it ends that
// process and no other. Either started here (a child of this program) or taken over from an earlier step
// that left it running.
class WriterProcess {
public:
    // Starts `program` with `arguments`, its output thrown away; pid 0 and `error` set on failure.
    WriterProcess(const std::string& program, const std::vector<std::string>& arguments, std::string& error);
    // Takes over the running process `pid`, started by an earlier step; this program is not its parent.
    explicit WriterProcess(pid_t pid);
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True while the process runs; once it has ended, `exitCode` tells how (-1 when killed or unknown).
    bool Running(int& exitCode);
    // Waits up to `seconds` for the process to end by itself, then ends it (SIGTERM, then SIGKILL).
    void End(int seconds);

private:
    bool WaitExit(int milliseconds);

    pid_t pid_ = 0;
    bool child_ = true;
    bool reaped_ = false;
    unsigned long long started_ = 0; // of a process taken over: its start time, against a reused id
    int exitCode_ = -1;
};

// The running processes of this user, started by a step with every one of `arguments`, whose starter has
// ended without ending them (a program killed in the middle of a step).
std::vector<pid_t> LeftoverProcesses(const std::vector<std::string>& arguments);

// Whether process `pid` holds the socket listening on the path ending in `pathEnd`; nothing when no
// such socket is found.
std::optional<bool> ListensOn(pid_t pid, const std::string& pathEnd);

} // namespace writer
