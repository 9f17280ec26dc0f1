// Appends ended at every file call of their path and killed at random moments: every row reported
// written is there once, no row is blank or half-written, and the table opens. Readers that trust the
// header count and readers that stop at the end mark list the same live rows: the table as it was or
// with the whole new row; an append cut short leaves at most its row marked deleted. python3-dbf and
// dbfread read it so.
#include "support/FaultyIo.h"
#include "support/TableTestKit.h"

#include "tables/Table.h"

#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using testkit::FaultyIo;
using tables::OpenMode;
using tables::Table;

namespace {

QString Pad(int key) { return QString("row %1").arg(key); }
QString Note(int key) { return QString("note of %1 ").repeated(1 + key % 5).arg(key); }

// The live rows of a table ("KEY|PAD", and "|NOTE" when it has one) as each reader lists them.
struct LiveRows {
    QStringList engine, pythonDbf, dbfread;
};

LiveRows ReadLiveRows(const QString& path, const std::string& when)
{
    LiveRows rows;
    {
        auto t = Table::Open(path, OpenMode::Shared); // deleted rows hidden
        const bool memo = t->FieldIndex("NOTE") >= 0;
        for (t->GoTop(); !t->Eof(); t->Skip())
            rows.engine << QString("%1|%2").arg(int(t->Number("KEY"))).arg(t->Text("PAD").trimmed()) +
                               (memo ? "|" + t->Text("NOTE") : QString());
    }
    // python3-dbf lists every row the count gives (deleted ones too), dbfread the rows up to the end
    // mark that are not deleted.
    const QString script = QStringLiteral(R"(
import dbf, dbfread
path = %1
def line(reader, key, pad, note):
    print('%s|%d|%s' % (reader, int(key), pad.rstrip()) + ('' if note is None else '|' + note))
t = dbf.Table(path)
t.open(dbf.READ_ONLY)
memo = 'note' in t.field_names
for r in t:
    if not dbf.is_deleted(r):
        line('dbf', r.key, r.pad, r.note if memo else None)
t.close()
for r in dbfread.DBF(path):
    line('dbfread', r['KEY'], r['PAD'], r['NOTE'] if memo else None)
)")
                               .arg("'" + path + "'");
    QString out;
    EXPECT_EQ(testkit::Python(script, &out), 0) << when << ": " << out.toStdString();
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        (line.startsWith("dbfread|") ? rows.dbfread : rows.pythonDbf) << line.section('|', 1);
    return rows;
}

class AppendCrash : public ::testing::TestWithParam<OpenMode> {
protected:
    void SetUp() override
    {
        Table::Create(Path(), {{"KEY", 'N', 8, 0}, {"PAD", 'C', 40, 0}, {"NOTE", 'M', 10, 0}},
                      tables::Format::FoxPro2);
    }
    QString Path() const { return dir.path() + "/ap"; }

    // Forks a child that appends rows with keys from `first` on (`rows` of them, or until it is killed
    // when rows is 0) and writes each key to a pipe once its row is written; whileRunning gets it (once
    // it wrote its first row when rows is 0). Returns the keys reported and sets *finished when the
    // child wrote all its rows.
    std::set<int> RunChild(int first, int rows, const std::function<void(FaultyIo&)>& arm,
                           const std::function<void(pid_t)>& whileRunning, bool* finished)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto io = std::make_shared<FaultyIo>();
            tables::TableOptions o;
            o.io = io;
            auto t = Table::Open(Path(), GetParam(), o);
            arm(*io);
            for (int key = first; rows == 0 || key < first + rows; ++key) {
                if (!t->Append())
                    _exit(4);
                t->Put("KEY", key);
                t->Put("PAD", Pad(key));
                t->Put("NOTE", Note(key));
                t->UnlockAll();
                if (write(fds[1], &key, sizeof key) != sizeof key)
                    _exit(5);
            }
            t->Close();
            _exit(3);
        }
        close(fds[1]);
        std::set<int> reported;
        int key = 0;
        if (rows == 0 && read(fds[0], &key, sizeof key) == sizeof key) // killed once it is under way
            reported.insert(key);
        whileRunning(pid);
        while (read(fds[0], &key, sizeof key) == sizeof key)
            reported.insert(key);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        *finished = WIFEXITED(status) && WEXITSTATUS(status) == 3;
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || *finished)))
            << "child status " << status;
        return reported;
    }

    // Checks the table after a child ended; returns the highest key in it.
    int ExpectWhole(const std::set<int>& reported, const std::string& when)
    {
        tables::TableOptions all;
        all.hideDeleted = false;
        std::set<int> keys, deleted;
        {
            auto t = Table::Open(Path(), OpenMode::Shared, all);
            for (t->GoTop(); !t->Eof(); t->Skip()) {
                const int key = int(t->Number("KEY"));
                EXPECT_GT(key, 0) << when << ": blank row " << t->RecNo();
                if (t->Deleted()) // an append cut short after its count
                    deleted.insert(key);
                EXPECT_EQ(t->Text("PAD").trimmed(), Pad(key)) << when;
                EXPECT_EQ(t->Text("NOTE"), Note(key)) << when;
                EXPECT_TRUE(keys.insert(key).second) << when << ": key " << key << " twice";
            }
        }
        for (int key : reported) {
            EXPECT_TRUE(keys.count(key)) << when << ": reported key " << key << " missing";
            EXPECT_FALSE(deleted.count(key)) << when << ": reported key " << key << " deleted";
        }
        ExpectEndMarkAgrees(keys.size(), when);
        return keys.empty() ? 0 : *keys.rbegin();
    }

    // A reader that stops at the first row starting with the end mark sees the rows the count gives,
    // or one more marked deleted (an append ended before raising the count), each of them whole.
    void ExpectEndMarkAgrees(size_t counted, const std::string& when)
    {
        const QByteArray bytes = testkit::ReadFile(Path() + ".dbf");
        const auto* u = reinterpret_cast<const uchar*>(bytes.constData());
        const uint32_t count = qFromLittleEndian<quint32>(u + 4);
        const uint16_t hl = qFromLittleEndian<quint16>(u + 8);
        const uint16_t rl = qFromLittleEndian<quint16>(u + 10);
        ASSERT_EQ(count, counted) << when;
        size_t scanned = 0;
        for (qsizetype at = hl; at < bytes.size() && bytes[at] != '\x1A'; at += rl) {
            ASSERT_LE(at + rl, bytes.size()) << when << ": a row cut at the end of the file";
            EXPECT_NE(QByteArray(bytes.constData() + at + 1, 8).trimmed(), QByteArray()) << when << ": blank row";
            ++scanned;
        }
        EXPECT_TRUE(scanned == count || scanned == count + 1) << when << ": " << scanned << " rows before the end mark, "
                                                              << count << " counted";
        if (scanned == count + 1)
            EXPECT_EQ(bytes[hl + qsizetype(count) * rl], '*') << when << ": a live row past the count";
    }

    // python3-dbf, dbfread and the engine list the same live rows.
    void ExpectOtherReadersAgree(const std::string& when)
    {
        const LiveRows rows = ReadLiveRows(Path() + ".dbf", when);
        EXPECT_EQ(rows.pythonDbf, rows.engine) << when << ": python3-dbf read";
        EXPECT_EQ(rows.dbfread, rows.engine) << when << ": dbfread read";
    }

    QTemporaryDir dir;
};

TEST_P(AppendCrash, EndedAtEveryFileCall)
{
    int next = 1;
    bool finished = false;
    int ended = 0;
    for (long at = 1; !finished; ++at) {
        const std::set<int> reported = RunChild(
            next, 3, [at](FaultyIo& io) { io.Arm(at, FaultyIo::Action::Die, FaultyIo::kAll); }, [](pid_t) {},
            &finished);
        ended += !finished;
        next = ExpectWhole(reported, "ended at call " + std::to_string(at)) + 1;
        if (HasFailure())
            return;
    }
    EXPECT_GT(ended, 20);
}

TEST_P(AppendCrash, OtherReadersReadItAfterAKillAtEveryWrite)
{
    int next = 1;
    bool finished = false;
    int ended = 0;
    for (long at = 1; !finished; ++at) {
        const std::set<int> reported = RunChild(
            next, 2, [at](FaultyIo& io) { io.Arm(at, FaultyIo::Action::Die, FaultyIo::kWrites); }, [](pid_t) {},
            &finished);
        ended += !finished;
        const std::string when = "killed before write " + std::to_string(at);
        next = ExpectWhole(reported, when) + 1;
        ExpectOtherReadersAgree(when);
        if (HasFailure())
            return;
    }
    EXPECT_GT(ended, 10); // each row: its memo, the row, its deleted flag, the count, its flag, the cut
}

TEST_P(AppendCrash, KilledAtRandom)
{
    std::mt19937 random(20261214);
    int next = 1;
    for (int round = 0; round < 25; ++round) {
        const auto pause = std::uniform_int_distribution<int>(200, 20000)(random);
        bool finished = false;
        const std::set<int> reported = RunChild(
            next, 0, [](FaultyIo&) {},
            [pause](pid_t pid) {
                usleep(useconds_t(pause));
                kill(pid, SIGKILL);
            },
            &finished);
        next = ExpectWhole(reported, "killed in round " + std::to_string(round)) + 1;
        if (HasFailure())
            return;
    }
    EXPECT_GT(next, 25); // each round wrote a row at least
}

// An append of row 3 to a two-row table killed after each of its writes: the header count, the new
// row's flag, and the live rows every reader lists; the next append then goes over a row the count
// does not take in, or after one it does.
class AppendKillPoint : public ::testing::TestWithParam<OpenMode> {};

TEST_P(AppendKillPoint, EveryReaderListsTheSameLiveRows)
{
    struct KillPoint {
        const char* after;
        long writes;     // the append's writes done before the kill
        uint32_t counted;
        char flag;       // of the new row
        bool live;       // the new row is listed
    };
    const KillPoint points[] = {
        {"the row behind the end mark", 1, 2, '\x1A', false},
        {"its deleted flag", 2, 2, '*', false},
        {"the raised count", 3, 3, '*', false},
        {"its own flag", 4, 3, ' ', true},
    };
    for (const KillPoint& point : points) {
        const std::string when = std::string("killed after ") + point.after;
        QTemporaryDir dir;
        const QString path = dir.path() + "/kp";
        Table::Create(path, {{"KEY", 'N', 8, 0}, {"PAD", 'C', 40, 0}}, tables::Format::FoxPro2);
        {
            auto t = Table::Open(path, OpenMode::Shared);
            for (int key = 1; key <= 2; ++key) {
                ASSERT_TRUE(t->Append());
                t->Put("KEY", key);
                t->Put("PAD", Pad(key));
            }
        }
        const pid_t pid = fork();
        if (pid == 0) {
            auto io = std::make_shared<FaultyIo>();
            tables::TableOptions o;
            o.io = io;
            auto t = Table::Open(path, GetParam(), o);
            io->Arm(point.writes + 1, FaultyIo::Action::Die, FaultyIo::kWrites);
            if (!t->Append())
                _exit(4);
            t->Put("KEY", 3);
            t->Put("PAD", Pad(3));
            t->UnlockAll();
            t->Close();
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": child status " << status;

        const QByteArray bytes = testkit::ReadFile(path + ".dbf");
        const auto* u = reinterpret_cast<const uchar*>(bytes.constData());
        const uint16_t hl = qFromLittleEndian<quint16>(u + 8);
        const uint16_t rl = qFromLittleEndian<quint16>(u + 10);
        EXPECT_EQ(qFromLittleEndian<quint32>(u + 4), point.counted) << when;
        ASSERT_GT(bytes.size(), hl + 2 * rl) << when;
        EXPECT_EQ(bytes[hl + 2 * rl], point.flag) << when;

        QStringList expected{"1|" + Pad(1), "2|" + Pad(2)};
        if (point.live)
            expected << "3|" + Pad(3);
        LiveRows rows = ReadLiveRows(path + ".dbf", when);
        EXPECT_EQ(rows.engine, expected) << when;
        EXPECT_EQ(rows.pythonDbf, expected) << when << ": python3-dbf read";
        EXPECT_EQ(rows.dbfread, expected) << when << ": dbfread read";

        {
            auto t = Table::Open(path, OpenMode::Shared);
            ASSERT_TRUE(t->Append()) << when;
            EXPECT_EQ(t->RecNo(), point.counted + 1) << when;
            t->Put("KEY", 4);
            t->Put("PAD", Pad(4));
        }
        expected << "4|" + Pad(4);
        rows = ReadLiveRows(path + ".dbf", when + ", then appended to");
        EXPECT_EQ(rows.engine, expected) << when;
        EXPECT_EQ(rows.pythonDbf, expected) << when << ": python3-dbf read";
        EXPECT_EQ(rows.dbfread, expected) << when << ": dbfread read";
    }
}

INSTANTIATE_TEST_SUITE_P(Opens, AppendKillPoint, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                         [](const auto& info) { return info.param == OpenMode::Shared ? "Shared" : "Exclusive"; });

INSTANTIATE_TEST_SUITE_P(Opens, AppendCrash, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                         [](const auto& info) { return info.param == OpenMode::Shared ? "Shared" : "Exclusive"; });

} // namespace
