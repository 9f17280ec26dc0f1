/*
 * Written stores the byte count under the mutex and wakes Run. Run fsyncs whenever at least step_
 * bytes are unsynced, and stops at the first failure, keeping its errno for Finish.
 */
#include "tables/BackgroundSync.h"

#include <cerrno>

namespace tables {

BackgroundSync::BackgroundSync(FileIo& io, int fd, off_t step)
    : io_(io), fd_(fd), step_(step), thread_([this](std::stop_token stop) { Run(stop); })
{
}

BackgroundSync::~BackgroundSync()
{
    Finish();
}

void BackgroundSync::Written(off_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        written_ = bytes;
    }
    more_.notify_one();
}

int BackgroundSync::Finish()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    return error_;
}

void BackgroundSync::Run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // Example: with step 1 MiB, written 3 MiB and synced 1 MiB, 2 MiB are due, so the lock is
    // released for the fsync and synced becomes 3 MiB.
    while (more_.wait(lock, stop, [this] { return written_ - synced_ >= step_; })) {
        const off_t upTo = written_;
        lock.unlock();
        const int rc = io_.Fsync(fd_);
        const int err = errno;
        lock.lock();
        if (rc != 0) {
            error_ = err;
            return;
        }
        synced_ = upTo;
    }
}

} // namespace tables
