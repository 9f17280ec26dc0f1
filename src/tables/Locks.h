#pragma once
// Lock protocol of the table engine (shared by quorvane and bristane, and by any process using it).
//
// All locks are Linux open-file-description locks (F_OFD_SETLK): they belong to one open() of the
// file, so two tables opened in one process exclude each other like two processes, and closing some
// other descriptor of the same file never drops them. They are advisory: readers take none to read.
//
//   byte (in the .dbf)        kind   held by                              while
//   kShareByte  0x7FFFFFFF    read   every shared open                    the table is open
//   kShareByte  0x7FFFFFFF    write  the exclusive open                   the table is open
//   kHeaderByte 0x7FFFFFFE    write  an append ("record 0", the header)   reading the count, writing the
//                                                                         new row, raising the count
//   0x7FFFFFFE - n            write  the lock of record n                 Lock()/Append() to UnlockAll(),
//                                                                         another row's lock, or close
//   (in the .fpt) kMemoByte   write  a memo allocation (waits)            reading and raising next-free
//
// - An exclusive open takes kShareByte for writing without waiting: it fails while any shared or
//   exclusive open holds the byte; once held, every other open fails. Shared opens take it for reading,
//   so any number of them coexist. The record and header bytes are FoxPro's, so a FoxPro-compatible
//   program sharing the file sees our row and append locks. An exclusive table takes no record lock.
// - Record and append locks never wait (the append retries for a short bounded time); a refused lock
//   is reported, never queued. The memo byte is held for a few system calls and is waited for.
// - After taking the share byte the opener checks that the path still names the file it locked
//   (a pack renames a new file over the old one); if not, it opens again.
// - Order of writes of an append: the blank record, then the end-of-file mark, then the header count,
//   so a process killed in between leaves the old count and an unseen tail.
#include "tables/FileIo.h"

#include <cstdint>
#include <sys/types.h>

namespace tables::locks {

inline constexpr off_t kShareByte = 0x7FFFFFFF;
inline constexpr off_t kHeaderByte = 0x7FFFFFFE;
inline constexpr off_t kMemoByte = 0x7FFFFFFE;

inline constexpr off_t RecordByte(uint32_t recno)
{
    return kHeaderByte - static_cast<off_t>(recno);
}

} // namespace tables::locks
