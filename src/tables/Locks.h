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
//   (in the .fpt) kMemoByte   write  a memo allocation                    reading and raising next-free
//   (in the .cdx) kIndexByte  write  an index change (see Cdx.h)          reading the pages it changes,
//                                                                         writing the row and the pages
//
// - An exclusive open takes kShareByte for writing without waiting: it fails while any shared or
//   exclusive open holds the byte; once held, every other open fails. Shared opens take it for reading,
//   so any number of them coexist. The record and header bytes are FoxPro's, so a FoxPro-compatible
//   program sharing the file sees our row and append locks. An exclusive table takes no record lock.
// - Record locks never wait; the append and memo allocation locks are tried kLockTries times,
//   kLockPause apart (each is held for a few system calls); a refused lock is reported, never queued,
//   so a stopped process never freezes the others.
// - After taking the share byte the opener checks that the path still names the file it locked
//   (a pack renames a new file over the old one); if not, it opens again.
// - An append holds the header byte from Append() until its row is written (the next move, Commit,
//   UnlockAll or Close), and writes it so that no reader sees it blank or half-written, sees it live
//   past the count, or refuses the table: first the row behind an end mark where its flag goes,
//   followed by the end mark and the pending mark of Dbf.h (PendingTail); then the flag '*' (deleted);
//   then the raised count; last the row's own flag. Killed before the count, readers that trust the
//   count see the table as it was and readers that stop at the end mark see it as it was or with the
//   new row deleted, which the next append writes over; killed after it, the row is the table's,
//   deleted until its flag is written. The pending mark left past the end mark, where no reader
//   looks, is cut off at Commit and Close (under the header byte in a shared table), not after every
//   append.
// - A whole row past the count without the pending mark is a header that counts too few rows: the
//   table is refused at open (a shared open looks again under the header byte, which a writer of any
//   FoxPro-compatible program holds while it appends) and by Append, so no append writes over a row.
// - A memo allocation raises next-free before it writes the memo, so a process killed in between
//   leaves unused blocks, never a memo past next-free that the next allocation would overwrite.
#include "tables/FileIo.h"

#include <chrono>
#include <cstdint>
#include <sys/types.h>

namespace tables::locks {

inline constexpr off_t kShareByte = 0x7FFFFFFF;
inline constexpr off_t kHeaderByte = 0x7FFFFFFE;
inline constexpr off_t kMemoByte = 0x7FFFFFFE;
inline constexpr off_t kIndexByte = 0x7FFFFFFE;

inline constexpr int kLockTries = 50;
inline constexpr auto kLockPause = std::chrono::milliseconds(10);

// Takes the write lock of one byte, trying kLockTries times kLockPause apart: 0 when held, else the
// errno of the last refusal (EAGAIN or EACCES when still busy) or of the first other failure.
int LockWithRetry(FileIo& io, int fd, off_t byte);

inline constexpr off_t RecordByte(uint32_t recno)
{
    return kHeaderByte - static_cast<off_t>(recno);
}

} // namespace tables::locks
