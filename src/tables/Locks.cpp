/*
 * Takes a one-byte write lock with bounded retries, pausing between tries and stopping early on
 * any refusal other than busy.
 */
#include "tables/Locks.h"

#include <cerrno>
#include <fcntl.h>
#include <thread>

namespace tables::locks {

int LockWithRetry(FileIo& io, int fd, off_t byte)
{
    int err = EAGAIN;
    for (int i = 0; i < kLockTries; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kLockPause);
        if (io.SetLock(fd, F_WRLCK, byte, 1, false) == 0)
            return 0;
        err = errno;
        // Only EAGAIN and EACCES mean another open holds the byte; any other errno ends the loop
        // at once.
        if (err != EAGAIN && err != EACCES)
            return err;
    }
    return err;
}

} // namespace tables::locks
