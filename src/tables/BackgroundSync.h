#pragma once
// Syncs a file that is being written from a second thread, each time a given amount more has been
// written, so that the disk stores the first parts while the rest is still being made: the writer's
// own final Fsync then waits only for the tail. Errors are kept for Finish, since a failed sync is
// reported to one caller only.
#include "tables/FileIo.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tables {

class BackgroundSync {
public:
    BackgroundSync(FileIo& io, int fd, off_t step);
    ~BackgroundSync(); // stops, after the sync under way if any
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // The file holds `bytes` bytes written so far.
    void Written(off_t bytes);
    // Stops the thread; the errno of the first sync that failed, or 0.
    int Finish();

private:
    void Run(std::stop_token stop);

    FileIo& io_;
    const int fd_;
    const off_t step_;
    std::mutex mutex_;
    std::condition_variable_any more_;
    off_t written_ = 0;
    off_t synced_ = 0;
    int error_ = 0;
    std::jthread thread_; // last: started once the members above are ready
};

} // namespace tables
