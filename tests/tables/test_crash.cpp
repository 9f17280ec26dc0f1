// Appends ended at every file call of their path and killed at random moments: every row reported
// written is there once, no row is blank or half-written, and the table opens. Readers that trust the
// header count see the table as it was or with the whole new row; readers that stop at the end mark
// see the same, or the whole row of the append cut short after it. python3-dbf and dbfread read it so.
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
        std::set<int> keys;
        {
            auto t = Table::Open(Path(), OpenMode::Shared, all);
            for (t->GoTop(); !t->Eof(); t->Skip()) {
                const int key = int(t->Number("KEY"));
                EXPECT_GT(key, 0) << when << ": blank row " << t->RecNo();
                EXPECT_FALSE(t->Deleted()) << when;
                EXPECT_EQ(t->Text("PAD").trimmed(), Pad(key)) << when;
                EXPECT_EQ(t->Text("NOTE"), Note(key)) << when;
                EXPECT_TRUE(keys.insert(key).second) << when << ": key " << key << " twice";
            }
        }
        for (int key : reported)
            EXPECT_TRUE(keys.count(key)) << when << ": reported key " << key << " missing";
        ExpectEndMarkAgrees(keys.size(), when);
        return keys.empty() ? 0 : *keys.rbegin();
    }

    // A reader that stops at the first row starting with the end mark sees the rows the count gives,
    // or one more (an append ended before raising the count), each of them whole.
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
    }

    // python3-dbf opens the table and reads every row the count gives; dbfread reads every row to the
    // end mark: both give ours in order, dbfread perhaps with the whole row of an append cut short.
    void ExpectOtherReadersAgree(const std::string& when)
    {
        tables::TableOptions all;
        all.hideDeleted = false;
        QStringList ours;
        {
            auto t = Table::Open(Path(), OpenMode::Shared, all);
            for (t->GoTop(); !t->Eof(); t->Skip())
                ours << QString("%1|%2|%3").arg(int(t->Number("KEY"))).arg(t->Text("PAD").trimmed(), t->Text("NOTE"));
        }
        const QString script = QStringLiteral(R"(
import dbf, dbfread
path = %1
t = dbf.Table(path)
t.open(dbf.READ_ONLY)
for r in t:
    print('dbf|%d|%s|%s' % (int(r.key), r.pad.rstrip(), r.note))
t.close()
for r in dbfread.DBF(path):
    print('dbfread|%d|%s|%s' % (int(r['KEY']), r['PAD'].rstrip(), r['NOTE']))
)")
                                   .arg("'" + Path() + ".dbf'");
        QString out;
        ASSERT_EQ(testkit::Python(script, &out), 0) << when << ": " << out.toStdString();
        QStringList theirs[2];
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            theirs[line.startsWith("dbfread|") ? 1 : 0] << line.section('|', 1);
        EXPECT_EQ(theirs[0], ours) << when << ": python3-dbf read\n" << out.toStdString();
        QStringList stopped = theirs[1];
        if (stopped.size() == ours.size() + 1) { // the append cut short: its row is whole
            const int key = stopped.last().section('|', 0, 0).toInt();
            EXPECT_EQ(stopped.last(), QString("%1|%2|%3").arg(key).arg(Pad(key), Note(key))) << when;
            stopped.removeLast();
        }
        EXPECT_EQ(stopped, ours) << when << ": dbfread read\n" << out.toStdString();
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
    EXPECT_GT(ended, 8); // each row: its memo, the row, its flag, the count, the cut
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

INSTANTIATE_TEST_SUITE_P(Opens, AppendCrash, ::testing::Values(OpenMode::Shared, OpenMode::Exclusive),
                         [](const auto& info) { return info.param == OpenMode::Shared ? "Shared" : "Exclusive"; });

} // namespace
