#include "tables/TableImpl.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tables {

void Table::Pack(const std::function<void(Table&)>& visit)
{
    if (d->Shared())
        d->Fail(Kind::Usage, QStringLiteral("pack needs the table open exclusively"));
    Commit();
    Impl& m = *d;
    const std::string temp = m.path8 + ".pack";
    m.io->Unlink(temp);
    struct stat st {};
    const mode_t perms = ::fstat(m.fd, &st) == 0 ? (st.st_mode & 07777) : 0666;
    const int out = m.io->Open(temp, O_RDWR | O_CREAT | O_TRUNC, perms);
    if (out < 0)
        m.FailErrno("cannot create the packed copy", errno);
    bool renamed = false;
    auto abandon = [&]() {
        m.io->Close(out);
        if (!renamed)
            m.io->Unlink(temp);
    };
    try {
        auto write = [&](const char* data, size_t size, off_t at) {
            const ssize_t n = m.io->PWrite(out, data, size, at);
            if (n < 0 || size_t(n) != size)
                m.FailErrno("cannot write the packed copy", n < 0 ? errno : EIO);
        };
        if (m.io->SetLock(out, F_WRLCK, locks::kShareByte, 1, false) != 0)
            m.FailErrno("cannot lock the packed copy", errno);
        const uint32_t hl = m.shape->headerLength;
        const uint32_t rl = m.shape->recordLength;
        QByteArray head(int(hl), '\0');
        m.ReadExact(head.data(), hl, 0, 0);
        write(head.constData(), hl, 0);

        const uint32_t chunkRows = std::max<uint32_t>(1, uint32_t(kPackChunk / rl));
        std::vector<char> in(size_t(chunkRows) * rl);
        std::vector<char> kept(size_t(chunkRows) * rl);
        uint32_t keptCount = 0;
        off_t at = hl;
        for (uint32_t first = 1; first <= m.count; first += chunkRows) {
            const uint32_t rows = std::min(chunkRows, m.count - first + 1);
            m.ReadExact(in.data(), size_t(rows) * rl, m.RecordOffset(first), first);
            size_t used = 0;
            for (uint32_t i = 0; i < rows; ++i) {
                const char* rec = in.data() + size_t(i) * rl;
                if (*rec == '*')
                    continue;
                if (visit) {
                    std::memcpy(m.buf.data(), rec, rl);
                    m.recno = keptCount + uint32_t(used / rl) + 1;
                    m.eof = false;
                    visit(*this);
                    m.dirty = false;
                    rec = m.buf.constData();
                }
                std::memcpy(kept.data() + used, rec, rl);
                used += rl;
            }
            write(kept.data(), used, at);
            at += off_t(used);
            keptCount += uint32_t(used / rl);
        }
        const char end = kEndMark;
        write(&end, 1, at);
        const QDate today = platform::Clock::Today();
        const QByteArray dc = DateAndCount(*m.shape, today, keptCount);
        write(dc.constData(), size_t(dc.size()), 1);
        if (m.io->Fsync(out) != 0)
            m.FailErrno("cannot sync the packed copy", errno);
        if (m.io->Rename(temp, m.path8) != 0)
            m.FailErrno("cannot replace the table by its packed copy", errno);
        renamed = true;
        const std::string dir = QFile::encodeName(QFileInfo(m.path).absolutePath()).toStdString();
        const int dfd = m.io->Open(dir, O_RDONLY | O_DIRECTORY, 0);
        if (dfd >= 0) {
            m.io->Fsync(dfd);
            m.io->Close(dfd);
        }
        m.io->Close(m.fd);
        m.fd = out;
        m.count = keptCount;
        m.lastUpdate = today;
        m.cacheRows = 0;
        m.dirty = false;
    } catch (...) {
        abandon();
        m.dirty = false;
        m.cacheRows = 0;
        m.SetEof();
        throw;
    }
    GoTop();
}

} // namespace tables
