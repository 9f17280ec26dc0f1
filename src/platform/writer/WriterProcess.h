#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace writer {

// A word-processor process this program started: it is known by its process id only, and ending it
// ends that process and no other.
class WriterProcess {
public:
    // Starts `program` with `arguments`, its output thrown away; pid 0 and `error` set on failure.
    WriterProcess(const std::string& program, const std::vector<std::string>& arguments, std::string& error);
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // True while the process runs; once it has ended, `exitCode` tells how (-1 when killed).
    bool Running(int& exitCode);
    // Waits up to `seconds` for the process to end by itself, then ends it (SIGTERM, then SIGKILL).
    void End(int seconds);

private:
    bool WaitExit(int milliseconds);

    pid_t pid_ = 0;
    bool reaped_ = false;
    int exitCode_ = -1;
};

} // namespace writer
