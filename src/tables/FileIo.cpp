/*
 * Implements FileIo's default methods as thin wrappers over POSIX and Linux calls. Open, PRead,
 * PWrite and PWriteV retry while a signal interrupts them (EINTR), and SetLock retries only when
 * it waits. System hands out one shared instance for every table given no other.
 */
#include "tables/FileIo.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tables {

int FileIo::Open(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do {
        // O_CLOEXEC is always added, so the descriptor is closed in any program started through
        // exec.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FileIo::Close(int fd)
{
    return ::close(fd);
}

ssize_t FileIo::PRead(int fd, void* buffer, size_t size, off_t offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t FileIo::PWrite(int fd, const void* buffer, size_t size, off_t offset)
{
    ssize_t n;
    do {
        n = ::pwrite(fd, buffer, size, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t FileIo::PWriteV(int fd, const struct iovec* parts, int count, off_t offset)
{
    ssize_t n;
    do {
        n = ::pwritev(fd, parts, count, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

int FileIo::Fsync(int fd)
{
    return ::fsync(fd);
}

int FileIo::StartWriteback(int fd, off_t offset, off_t length)
{
    return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

int FileIo::DropCache(int fd, off_t offset, off_t length)
{
    return ::posix_fadvise(fd, offset, length, POSIX_FADV_DONTNEED);
}

int FileIo::Ftruncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

off_t FileIo::Size(int fd)
{
    struct stat st {};
    if (Fstat(fd, &st) != 0)
        return -1;
    return st.st_size;
}

int FileIo::Stat(const std::string& path, struct stat* out)
{
    return ::stat(path.c_str(), out);
}

int FileIo::Fstat(int fd, struct stat* out)
{
    return ::fstat(fd, out);
}

bool FileIo::ListFolder(const std::string& folder, std::vector<std::string>* names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    names->clear();
    // readdir returns null both at the end and on error; errno is cleared before each call so a
    // nonzero errno after the loop can only mean failure.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names->push_back(name);
        errno = 0;
    }
    // closedir may change errno, so the readdir error is saved and restored for the caller.
    const int err = errno;
    ::closedir(dir);
    errno = err;
    return err == 0;
}

int FileIo::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int FileIo::Unlink(const std::string& path)
{
    return ::unlink(path.c_str());
}

int FileIo::SetLock(int fd, short type, off_t start, off_t length, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    int rc;
    do {
        // F_OFD_ locks belong to the open file description, not the process, so two separate opens
        // in one process conflict with each other; l_pid must be 0 for them.
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR && wait);
    return rc;
}

std::shared_ptr<FileIo> FileIo::System()
{
    // A function-local static, created once on first use; C++ makes that initialization
    // thread-safe.
    static const std::shared_ptr<FileIo> io = std::make_shared<FileIo>();
    return io;
}

} // namespace tables
