#pragma once
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

namespace tables {

// Every system call the engine makes on table files goes through this seam. The default
// methods call the system; a test overrides one (say PWrite) to make the n-th call fail.
// Each returns what the system call returns (-1 with errno set on failure).
class FileIo {
public:
    virtual ~FileIo() = default;

    virtual int Open(const std::string& path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual ssize_t PRead(int fd, void* buffer, size_t size, off_t offset);
    virtual ssize_t PWrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual ssize_t PWriteV(int fd, const struct iovec* parts, int count, off_t offset);
    virtual int Fsync(int fd);
    // Starts writing a range to disk without waiting (a hint that makes a later Fsync shorter).
    virtual int StartWriteback(int fd, off_t offset, off_t length);
    // Lets the system drop the cached pages of a range that will not be read again (a hint).
    virtual int DropCache(int fd, off_t offset, off_t length);
    virtual int Ftruncate(int fd, off_t size);
    virtual off_t Size(int fd); // file size, -1 on failure
    virtual int Stat(const std::string& path, struct stat* out);
    virtual int Fstat(int fd, struct stat* out);
    // The names in a folder (without "." and ".."); false with errno set when it cannot be read.
    virtual bool ListFolder(const std::string& folder, std::vector<std::string>* names);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int Unlink(const std::string& path);
    // Open-file-description byte-range lock: type F_RDLCK, F_WRLCK or F_UNLCK; wait blocks until granted.
    virtual int SetLock(int fd, short type, off_t start, off_t length, bool wait);

    // The real file system, shared by every table that is given no other.
    static std::shared_ptr<FileIo> System();
};

} // namespace tables
