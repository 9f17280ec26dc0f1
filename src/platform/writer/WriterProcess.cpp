#include "platform/writer/WriterProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace writer {

WriterProcess::WriterProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::string& error)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        pid_ = 0;
        error = "cannot start " + program + ": " + std::strerror(result);
    }
}

WriterProcess::~WriterProcess()
{
    End(0);
}

bool WriterProcess::Running(int& exitCode)
{
    if (pid_ == 0)
        return false;
    if (!reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == 0)
            return true;
        reaped_ = true;
        exitCode_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    exitCode = exitCode_;
    return false;
}

bool WriterProcess::WaitExit(int milliseconds)
{
    int exitCode = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (Running(exitCode)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void WriterProcess::End(int seconds)
{
    if (pid_ == 0 || WaitExit(seconds * 1000))
        return;
    kill(pid_, SIGTERM);
    if (WaitExit(5000))
        return;
    kill(pid_, SIGKILL);
    WaitExit(5000);
}

} // namespace writer
