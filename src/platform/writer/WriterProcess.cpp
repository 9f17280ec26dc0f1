/*
 * Starts or adopts an external process and ends it by pid, reading Linux /proc to follow processes
 * this program did not spawn. A spawned child is tracked with waitpid. An adopted one is polled
 * through /proc/PID/stat and matched by its start time, so a reused id is not mistaken for it.
 * Each spawned process carries an environment entry naming its starter's pid, and
 * LeftoverProcesses compares that entry with the process's current parent. ListensOn joins
 * /proc/net/unix with a process's open descriptors to tell whether it holds a given listening
 * socket.
 */
#include "platform/writer/WriterProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace writer {

namespace {

// Each started process carries its starter's process id in its environment: while the starter lives
// it is the process's parent; once the starter has ended the process is a step's leftover.
constexpr const char* kStarterVariable = "QUORVANE_WRITER_STARTER=";

struct ProcessState {
    pid_t parent = 0;
    bool exists = false;
    bool ended = false;             // a zombie, waiting for its parent
    unsigned long long started = 0; // clock ticks after boot: tells a reused process id apart
};

// The state and start time of a process, from /proc/PID/stat (fields 3 and 22).
ProcessState ReadState(pid_t pid)
{
    ProcessState state;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or ')', so parsing resumes after the
    // last ')'; text without one leaves exists false.
    const std::size_t name = text.rfind(')');
    if (name == std::string::npos)
        return state;
    std::istringstream fields(text.substr(name + 1));
    char code = 0;
    // Field 3 is the one-letter state and field 4 the parent id.
    fields >> code >> state.parent;
    std::string skipped;
    // Skips fields 5 through 21, so the next read is field 22, the start time.
    for (int field = 5; field < 22 && fields >> skipped; ++field) {
    }
    if (!(fields >> state.started))
        return state;
    // Set only once every field up to the start time was read, so a truncated line counts as no
    // process.
    state.exists = true;
    state.ended = code == 'Z' || code == 'X';
    return state;
}

// The inodes of the listening local sockets whose path ends in `pathEnd`, from /proc/net/unix.
std::vector<std::string> ListeningInodes(const std::string& pathEnd)
{
    constexpr unsigned long kAcceptsConnections = 0x10000;
    std::vector<std::string> inodes;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, path;
        // Lines with fewer than eight columns, such as sockets with no path, fail this read and
        // are skipped.
        if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path))
            continue;
        // Flags is hexadecimal; only listening sockets whose path has the given ending are kept.
        if ((std::strtoul(flags.c_str(), nullptr, 16) & kAcceptsConnections) && path.ends_with(pathEnd))
            inodes.push_back(inode);
    }
    return inodes;
}

// The NUL-separated strings of /proc/PID/cmdline or /proc/PID/environ.
std::vector<std::string> ProcessStrings(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::vector<std::string> strings;
    std::string text;
    while (std::getline(stream, text, '\0'))
        strings.push_back(text);
    return strings;
}

bool HasAll(const std::vector<std::string>& strings, const std::vector<std::string>& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& one) {
        return std::find(strings.begin(), strings.end(), one) != strings.end();
    });
}

// Drops any inherited starter entry, so the child carries exactly one: with pid 4242 it is
// kStarterVariable followed by 4242. The pointers point into environ and into `starter`, so
// `starter` must outlive the vector until posix_spawn has run.
std::vector<char*> EnvironmentWithStarter(std::string& starter)
{
    starter = kStarterVariable + std::to_string(getpid());
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, kStarterVariable, std::strlen(kStarterVariable)) != 0)
            environment.push_back(*variable);
    environment.push_back(starter.data());
    environment.push_back(nullptr);
    return environment;
}

bool OwnedByThisUser(const std::filesystem::path& processDir)
{
    struct stat info {};
    return stat(processDir.c_str(), &info) == 0 && info.st_uid == getuid();
}

} // namespace

WriterProcess::WriterProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::string& error)
{
    std::vector<char*> argv;
    // posix_spawn takes non-const pointers but does not write through them; program also serves as
    // argv[0].
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // This program ignores SIGPIPE; the office gets the default disposition back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::string starter;
    std::vector<char*> environment = EnvironmentWithStarter(starter);
    // posix_spawn returns the error number instead of setting errno, hence strerror(result).
    const int result = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        // A zero pid makes Running report no process and End return at once.
        pid_ = 0;
        error = "cannot start " + program + ": " + std::strerror(result);
    }
}

WriterProcess::WriterProcess(pid_t pid) : pid_(pid), child_(false)
{
    // A process already gone or a zombie is marked reaped, so Running reports it ended with -1.
    const ProcessState state = ReadState(pid);
    started_ = state.started;
    if (!state.exists || state.ended)
        reaped_ = true;
}

WriterProcess::~WriterProcess()
{
    // With zero seconds WaitExit checks only once, so a running process gets SIGTERM straight
    // away.
    End(0);
}

bool WriterProcess::Running(int& exitCode)
{
    if (pid_ == 0)
        return false;
    // This program is not the parent, so waitpid cannot serve; the process counts as running while
    // it exists, is no zombie and keeps its recorded start time.
    if (!reaped_ && !child_) {
        const ProcessState state = ReadState(pid_);
        if (state.exists && !state.ended && state.started == started_)
            return true;
        reaped_ = true;
    }
    if (!reaped_) {
        int status = 0;
        // WNOHANG returns 0 while the child runs; the pid or -1 ends tracking, and reaping removes
        // the zombie.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == 0)
            return true;
        reaped_ = true;
        // Only a normal exit gives a code; a signal or a waitpid error gives -1.
        exitCode_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    exitCode = exitCode_;
    return false;
}

// Polls Running every 50 ms; at least one check is made even for zero milliseconds. True once it
// ended.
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
    // Each signal gets five seconds before the harder one.
    if (WaitExit(5000))
        return;
    kill(pid_, SIGKILL);
    WaitExit(5000);
}

std::optional<bool> ListensOn(pid_t pid, const std::string& pathEnd)
{
    const std::vector<std::string> inodes = ListeningInodes(pathEnd);
    // Without any matching listening socket the answer is unknown, not false.
    if (inodes.empty())
        return std::nullopt;
    // The process may end meanwhile: errors end the walk instead of throwing.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code unreadable;
        // An unreadable link leaves an empty target, which matches no socket.
        const std::string target = std::filesystem::read_symlink(entry->path(), unreadable).string();
        for (const std::string& inode : inodes)
            if (target == "socket:[" + inode + "]")
                return true;
    }
    return false;
}

std::vector<pid_t> LeftoverProcesses(const std::vector<std::string>& arguments)
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            !OwnedByThisUser(entry.path()) || !HasAll(ProcessStrings(entry.path() / "cmdline"), arguments))
            continue;
        const pid_t pid = pid_t(std::stol(name));
        const ProcessState state = ReadState(pid);
        // The entry a process started by its current parent would carry: for parent 4242,
        // kStarterVariable then 4242.
        const std::string starter = kStarterVariable + std::to_string(state.parent);
        // A process holding that entry still has its starter as parent and is skipped; one whose
        // parent differs, or that lacks the entry, is a leftover. Zombies are skipped.
        if (state.exists && !state.ended && !HasAll(ProcessStrings(entry.path() / "environ"), {starter}))
            found.push_back(pid);
    }
    return found;
}

} // namespace writer
