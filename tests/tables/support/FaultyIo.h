#pragma once
// A file system seam that counts the engine's system calls and fails or ends the process at one.
#include "tables/FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace testkit {

class FaultyIo : public tables::FileIo {
public:
    enum class Action { Fail, Die };
    // Call number `at` (1-based, counted from Arm) of the kinds watched fails with EIO or ends the process.
    void Arm(long at, Action action, bool writesOnly)
    {
        at_ = at;
        count_ = 0;
        action_ = action;
        writesOnly_ = writesOnly;
    }
    void Disarm() { at_ = 0; }
    long Count() const { return count_; }

    int Open(const std::string& p, int f, mode_t m) override { return Hit(false) ? -1 : FileIo::Open(p, f, m); }
    ssize_t PRead(int fd, void* b, size_t s, off_t o) override { return Hit(false) ? -1 : FileIo::PRead(fd, b, s, o); }
    ssize_t PWrite(int fd, const void* b, size_t s, off_t o) override
    {
        return Hit(true) ? -1 : FileIo::PWrite(fd, b, s, o);
    }
    ssize_t PWriteV(int fd, const struct iovec* v, int n, off_t o) override
    {
        return Hit(true) ? -1 : FileIo::PWriteV(fd, v, n, o);
    }
    int Fsync(int fd) override { return Hit(true) ? -1 : FileIo::Fsync(fd); }
    int Ftruncate(int fd, off_t s) override { return Hit(true) ? -1 : FileIo::Ftruncate(fd, s); }
    int Rename(const std::string& a, const std::string& b) override { return Hit(true) ? -1 : FileIo::Rename(a, b); }
    int Unlink(const std::string& p) override { return Hit(true) ? -1 : FileIo::Unlink(p); }

private:
    bool Hit(bool isWrite)
    {
        if (writesOnly_ && !isWrite)
            return false;
        ++count_;
        if (at_ == 0 || count_ != at_)
            return false;
        if (action_ == Action::Die)
            _exit(0);
        errno = EIO;
        return true;
    }
    long at_ = 0;
    long count_ = 0;
    Action action_ = Action::Fail;
    bool writesOnly_ = true;
};

} // namespace testkit
