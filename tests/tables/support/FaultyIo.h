#pragma once
// A file system seam that counts the engine's system calls and fails or ends the process at one.
#include "tables/FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace testkit {

class FaultyIo : public tables::FileIo {
public:
    enum class Action { Fail, Die };
    // Kinds of calls, combined into the set Arm watches.
    enum Calls : unsigned {
        kOpen = 1, kRead = 2, kWrite = 4, kSync = 8, kTruncate = 16, kRename = 32, kUnlink = 64,
        kStat = 128, kFstat = 256, kList = 512,
        kTableWrites = kWrite | kSync | kRename,                   // what puts data into a table's files
        kWrites = kTableWrites | kTruncate | kUnlink,              // every change to the file system
        kAll = kWrites | kOpen | kRead | kStat | kFstat | kList,
    };
    // Call number `at` (1-based, counted from Arm) of the kinds watched fails with `err` or ends the
    // process.
    void Arm(long at, Action action, unsigned watched, int err = EIO)
    {
        at_ = at;
        count_ = 0;
        action_ = action;
        watched_ = watched;
        err_ = err;
    }
    void Arm(long at, Action action, bool writesOnly) { Arm(at, action, writesOnly ? kWrites : kAll); }
    void Disarm() { at_ = 0; }
    long Count() const { return count_; }

    int Open(const std::string& p, int f, mode_t m) override { return Hit(kOpen) ? -1 : FileIo::Open(p, f, m); }
    ssize_t PRead(int fd, void* b, size_t s, off_t o) override { return Hit(kRead) ? -1 : FileIo::PRead(fd, b, s, o); }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override
    {
        return Hit(kWrite) ? -1 : FileIo::PWrite(fd, b, s, o);
    }
    ssize_t PWriteV(int fd, const struct iovec* v, int n, off_t o) override
    {
        return Hit(kWrite) ? -1 : FileIo::PWriteV(fd, v, n, o);
    }
    int Fsync(int fd) override { return Hit(kSync) ? -1 : FileIo::Fsync(fd); }
    int Ftruncate(int fd, off_t s) override { return Hit(kTruncate) ? -1 : FileIo::Ftruncate(fd, s); }
    int Rename(const std::string& a, const std::string& b) override { return Hit(kRename) ? -1 : FileIo::Rename(a, b); }
    int Unlink(const std::string& p) override { return Hit(kUnlink) ? -1 : FileIo::Unlink(p); }
    int Stat(const std::string& p, struct stat* out) override { return Hit(kStat) ? -1 : FileIo::Stat(p, out); }
    int Fstat(int fd, struct stat* out) override { return Hit(kFstat) ? -1 : FileIo::Fstat(fd, out); }
    bool ListFolder(const std::string& folder, std::vector<std::string>* names) override
    {
        return Hit(kList) ? false : FileIo::ListFolder(folder, names);
    }

private:
    bool Hit(unsigned kind)
    {
        if (!(watched_ & kind))
            return false;
        ++count_;
        if (at_ == 0 || count_ != at_)
            return false;
        if (action_ == Action::Die)
            _exit(0);
        errno = err_;
        return true;
    }
    long at_ = 0;
    long count_ = 0;
    Action action_ = Action::Fail;
    unsigned watched_ = kWrites;
    int err_ = EIO;
};

} // namespace testkit
