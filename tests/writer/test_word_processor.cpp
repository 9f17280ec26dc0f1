// The word processor on a real headless Writer, each test's instance on a new profile (the office
// restarts itself once after making it): the documents it writes are read back, and only the instance a
// step started is ended, also when the program that started it was killed in the middle of its step.
#include "platform/WordApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using platform::WordApplication;
using platform::WordOptions;

QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(600000); // Writer's own conversions are slow on a busy machine
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A report page as the preview keeps it (a picture file), and the page image made from it at print
// resolution: A4 at 300 dpi.
std::string PageImage(const QDir& folder, int page, bool landscape)
{
    const int dpi = 300;
    QSize size(2480, 3508);
    if (landscape)
        size.transpose();
    QPicture picture;
    {
        QPainter painter(&picture);
        for (int mark = 0; mark < page; ++mark)
            painter.fillRect(QRect(20 + mark * 30, 20, 20, 20), Qt::black);
        painter.drawRect(QRect(QPoint(0, 0), size / 8 - QSize(1, 1)));
    }
    const QString pictureFile = folder.filePath(QString("page%1.pic").arg(page));
    picture.save(pictureFile);

    QPicture stored;
    stored.load(pictureFile);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    QPainter painter(&image);
    painter.scale(8, 8);
    painter.drawPicture(0, 0, stored);
    painter.end();
    const QString file = folder.filePath(QString("page%1.png").arg(page));
    image.save(file);
    return file.toStdString();
}

struct PdfFacts {
    int pages = 0;
    bool landscape = false;
};

PdfFacts ReadPdf(const QString& file)
{
    const QString info = RunProgram("pdfinfo", {file});
    PdfFacts facts;
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    facts.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    facts.landscape = size.hasMatch() && size.captured(1).toDouble() > size.captured(2).toDouble();
    return facts;
}

// True while the process runs: an ended process its parent has not collected yet (its program was
// killed) counts as ended.
bool Alive(int pid)
{
    if (pid <= 0 || kill(pid, 0) != 0)
        return false;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z';
}

// The longest wait for an instance to start: the first start of a profile is slow on a busy machine.
constexpr int kStartSeconds = 240;


class WordProcessorTest : public ::testing::Test {
protected:
    // Each test's instances have a new profile of their own: two instances of one profile would be one.
    WordOptions Options(const std::string& pipe) const
    {
        WordOptions options;
        options.pipeName = pipe + "_" + std::to_string(getpid());
        options.profileDir = QDir(dir_.path()).filePath(QString::fromStdString("profile-" + pipe)).toStdString();
        options.module = QV_WRITER_MODULE;
        options.startSeconds = kStartSeconds;
        return options;
    }

    std::unique_ptr<WordApplication> Obtain(const WordOptions& options)
    {
        std::string error;
        auto word = platform::ObtainWordProcessor(options, error);
        EXPECT_TRUE(word) << error;
        return word;
    }

    // Makes a document of `pages` report pages, with the export's page setup, and keeps it open.
    std::unique_ptr<platform::WordDocument> Convert(WordApplication& word, int pages, bool landscape)
    {
        auto document = word.DocumentsAdd();
        EXPECT_TRUE(document);
        if (!document)
            return nullptr;
        document->SetPageSetup({landscape ? platform::kWordOrientationLandscape : platform::kWordOrientationPortrait,
                                0, 0, 0, 0});
        for (int page = 1; page <= pages; ++page)
            word.InlineShapesAddPicture(PageImage(QDir(dir_.path()), page, landscape), false, true);
        return document;
    }

    QString Path(const char* name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(WordProcessorTest, StartedInstanceWritesTheThreeFormatsAndEndsWithTheStep)
{
    const WordOptions options = Options("qv_started");
    auto word = Obtain(options);
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->StartedByStep());
    EXPECT_EQ(word->Version(), "16.0");
    const auto filters = word->FileDialogFilters(platform::kWordFileDialogSaveAs);
    EXPECT_NE(std::find(filters.begin(), filters.end(), "*.pdf"), filters.end());
    EXPECT_NE(std::find(filters.begin(), filters.end(), "*.docx"), filters.end());

    auto landscape = Convert(*word, 3, true);
    ASSERT_TRUE(landscape);
    landscape->SaveAs(Path("land.docx").toStdString(), platform::kWordFormatDefault);
    landscape->SaveAs(Path("land.doc").toStdString(), platform::kWordFormatDocument97);
    landscape->ExportAsFixedFormat(Path("land.pdf").toStdString(), platform::kWordFixedFormatPdf, false);
    landscape->SaveAs(Path("land.pdf").toStdString().append(".docx")); // no format: Word 2007
    landscape->Close(false);
    EXPECT_THROW(landscape->SaveAs(Path("closed.docx").toStdString()), platform::WordError);

    auto portrait = Convert(*word, 1, false);
    ASSERT_TRUE(portrait);
    portrait->ExportAsFixedFormat(Path("port.pdf").toStdString(), platform::kWordFixedFormatPdf, false);
    EXPECT_THROW(portrait->SaveAs(Path("x.rtf").toStdString(), 6), platform::WordError);
    EXPECT_THROW(word->InlineShapesAddPicture(Path("none.png").toStdString(), false, true), platform::WordError);
    portrait->Close(false);

    const int pid = word->StartedProcessId();
    EXPECT_TRUE(Alive(pid));
    word->CerrarProceso();
    EXPECT_FALSE(Alive(pid));
    word.reset();

    // The exports, read back.
    const PdfFacts pdf = ReadPdf(Path("land.pdf"));
    EXPECT_EQ(pdf.pages, 3);
    EXPECT_TRUE(pdf.landscape);
    const PdfFacts port = ReadPdf(Path("port.pdf"));
    EXPECT_EQ(port.pages, 1);
    EXPECT_FALSE(port.landscape);

    const QString body = RunProgram("unzip", {"-p", Path("land.docx"), "word/document.xml"});
    EXPECT_TRUE(body.contains("w:orient=\"landscape\"")) << body.toStdString();
    EXPECT_TRUE(QRegularExpression("<w:pgMar w:top=\"0\"[^>]* w:bottom=\"0\"[^>]* w:left=\"0\"").match(body).hasMatch()
                || QRegularExpression("<w:pgMar[^>]*w:left=\"0\"[^>]*w:right=\"0\"").match(body).hasMatch())
        << body.toStdString();
    EXPECT_EQ(RunProgram("unzip", {"-Z1", Path("land.pdf.docx")}).count("word/media/"), 3);

    // The word documents converted to PDF by Writer itself.
    QFile::rename(Path("land.doc"), Path("land97.doc"));
    RunProgram("/usr/lib/libreoffice/program/soffice.bin",
        {"--headless", "--norestore", "--convert-to", "pdf", "--outdir", Path("converted"),
         QString::fromStdString("-env:UserInstallation=file://" + options.profileDir), Path("land.docx"), Path("land97.doc")});
    for (const char* name : {"converted/land.pdf", "converted/land97.pdf"}) {
        const PdfFacts converted = ReadPdf(Path(name));
        EXPECT_EQ(converted.pages, 3) << name;
        EXPECT_TRUE(converted.landscape) << name;
    }
}

TEST_F(WordProcessorTest, RunningInstanceKeepsRunningWithItsOwnDocument)
{
    // The pharmacist's own instance, accepting on the pipe, with a document of its own open.
    const WordOptions options = Options("qv_running");
    auto pharmacist = Obtain(options);
    ASSERT_TRUE(pharmacist);
    const int pid = pharmacist->StartedProcessId();
    auto own = pharmacist->DocumentsAdd();
    ASSERT_TRUE(own);

    auto word = Obtain(options);
    ASSERT_TRUE(word);
    EXPECT_FALSE(word->StartedByStep());
    EXPECT_EQ(word->StartedProcessId(), 0);
    auto document = Convert(*word, 2, false);
    ASSERT_TRUE(document);
    document->SaveAs(Path("export.docx").toStdString());
    document->Close(false);
    word->CerrarProceso();
    word.reset();

    EXPECT_TRUE(Alive(pid));
    EXPECT_NO_THROW(own->SaveAs(Path("own.docx").toStdString())) << "the pharmacist's document was closed";
    EXPECT_TRUE(QFile::exists(Path("own.docx")));
    EXPECT_EQ(RunProgram("unzip", {"-Z1", Path("export.docx")}).count("word/media/"), 2);
    own.reset();
    pharmacist->CerrarProceso();
    EXPECT_FALSE(Alive(pid));
}

TEST_F(WordProcessorTest, StartSurvivesTheOfficeRestartingUnderTheFirstCall)
{
    // An office that, like one making a new profile, drops the first connection in the middle of its
    // first call and ends asking to be started again; started again, it is the real office.
    WordOptions options = Options("qv_restart");
    const QString fake = QDir(dir_.path()).filePath("restarting-office");
    QFile script(fake);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString(R"(#!/usr/bin/env python3
import os, socket, sys
real = %1
marker = sys.argv[0] + '.restarted'
if os.path.exists(marker):
    os.execv(real, [real] + sys.argv[1:])
open(marker, 'w').close()
pipe = [a for a in sys.argv if a.startswith('--accept=pipe,name=')][0].split('=', 2)[2].split(';')[0]
path = '/tmp/OSL_PIPE_%d_%s' % (os.getuid(), pipe)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(path)
listener.listen(1)
listener.settimeout(120)
try:
    connection, _ = listener.accept()
    connection.settimeout(120)
    connection.recv(1)
except socket.timeout:
    sys.exit(3)
connection.close()
os.unlink(path)
sys.exit(81)
)").arg("'" + QString::fromStdString(options.program) + "'").toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    options.program = fake.toStdString();

    auto word = Obtain(options);
    ASSERT_TRUE(word);
    EXPECT_TRUE(QFile::exists(fake + ".restarted")) << "the restarting office was not started";
    EXPECT_TRUE(word->StartedByStep());
    const int pid = word->StartedProcessId();
    auto document = Convert(*word, 1, true);
    ASSERT_TRUE(document);
    document->ExportAsFixedFormat(Path("restarted.pdf").toStdString(), platform::kWordFixedFormatPdf, false);
    document.reset();
    EXPECT_TRUE(Alive(pid));
    word->CerrarProceso();
    EXPECT_FALSE(Alive(pid));
    const PdfFacts pdf = ReadPdf(Path("restarted.pdf"));
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_TRUE(pdf.landscape);
}

TEST_F(WordProcessorTest, StartHandedToTheRunningInstanceIsNotTheSteps)
{
    // An instance already runs but drops the step's first call (busy, as under load), so the step starts
    // one of its own; that one hands its arguments to the running instance and ends a moment later. The
    // instance that answers is not the step's: it must not be counted as started by it, nor ended by it.
    const WordOptions running = Options("qv_busy_back");
    auto pharmacist = Obtain(running);
    ASSERT_TRUE(pharmacist);
    const int pid = pharmacist->StartedProcessId();

    WordOptions options = Options("qv_busy");
    const QString socketDir = "/tmp/OSL_PIPE_" + QString::number(getuid()) + "_";
    QProcess front; // the running instance's pipe as the step sees it: the first caller dropped
    front.start("python3", {"-c", R"(
import socket, sys, threading
front, back = sys.argv[1], sys.argv[2]
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(front)
listener.listen(8)
first, _ = listener.accept()
first.close()
def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass
while True:
    caller, _ = listener.accept()
    office = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    office.connect(back)
    threading.Thread(target=pump, args=(caller, office), daemon=True).start()
    threading.Thread(target=pump, args=(office, caller), daemon=True).start()
)", socketDir + QString::fromStdString(options.pipeName), socketDir + QString::fromStdString(running.pipeName)});
    ASSERT_TRUE(front.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socketDir + QString::fromStdString(options.pipeName)) && waited.elapsed() < 30000)
        front.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(socketDir + QString::fromStdString(options.pipeName))) << front.readAllStandardError().toStdString();

    const QString handOver = QDir(dir_.path()).filePath("handing-over-office");
    QFile script(handOver);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$0.started\"\nsleep 3\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    options.program = handOver.toStdString();

    auto word = Obtain(options);
    ASSERT_TRUE(word);
    EXPECT_TRUE(QFile::exists(handOver + ".started")) << "the step did not start an instance of its own";
    EXPECT_FALSE(word->StartedByStep());
    EXPECT_EQ(word->StartedProcessId(), 0);
    auto document = Convert(*word, 1, false);
    ASSERT_TRUE(document);
    document->ExportAsFixedFormat(Path("handed.pdf").toStdString(), platform::kWordFixedFormatPdf, false);
    document.reset();
    word->CerrarProceso();
    word.reset();
    EXPECT_TRUE(Alive(pid)) << "the step ended an instance it had not started";
    EXPECT_EQ(ReadPdf(Path("handed.pdf")).pages, 1);

    front.kill();
    front.waitForFinished();
    QFile::remove(socketDir + QString::fromStdString(options.pipeName));
    pharmacist->CerrarProceso();
    EXPECT_FALSE(Alive(pid));
}

TEST_F(WordProcessorTest, InstanceOfAStepKilledMidwayIsEndedByTheNextStep)
{
    const WordOptions options = Options("qv_killed");
    QProcess program;
    program.start(QV_WRITER_STEP, {QString::fromStdString(options.pipeName), QString::fromStdString(options.profileDir),
                                   QString::fromStdString(options.module), QString::number(options.startSeconds)});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && program.state() != QProcess::NotRunning &&
           waited.elapsed() < (options.startSeconds + 60) * 1000LL) {
        program.waitForReadyRead(1000);
        said += program.readAllStandardOutput();
    }
    const auto started = QRegularExpression("^started (\\d+)\n").match(QString::fromUtf8(said));
    ASSERT_TRUE(started.hasMatch()) << said.toStdString() << program.readAllStandardError().toStdString();
    const int leftover = started.captured(1).toInt();

    // The program is killed in the middle of its step: its word processor keeps running.
    kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_TRUE(Alive(leftover));

    // The next step takes it for a step's, works with it, and ends it when it ends.
    auto word = Obtain(options);
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->StartedByStep());
    EXPECT_EQ(word->StartedProcessId(), leftover);
    auto document = Convert(*word, 2, false);
    ASSERT_TRUE(document);
    document->ExportAsFixedFormat(Path("next.pdf").toStdString(), platform::kWordFixedFormatPdf, false);
    document.reset();
    word.reset();
    EXPECT_FALSE(Alive(leftover)) << "the word processor of the killed step was left running";
    EXPECT_EQ(ReadPdf(Path("next.pdf")).pages, 2);

    // The step after that finds nothing left and starts one of its own.
    auto after = Obtain(options);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->StartedByStep());
    EXPECT_NE(after->StartedProcessId(), leftover);
    after->CerrarProceso();
}

TEST_F(WordProcessorTest, NoWordProcessorGivesNothingWithTheReason)
{
    struct Case {
        const char* name;
        std::string program;
        std::string module;
    };
    const Case cases[] = {
        {"not installed", "/nonexistent/soffice.bin", QV_WRITER_MODULE},
        {"cannot start", "/bin/false", QV_WRITER_MODULE},
        {"no module", "/usr/lib/libreoffice/program/soffice.bin", "/nonexistent/libquorvane_writer.so"},
    };
    for (const Case& test : cases) {
        WordOptions options = Options("qv_none");
        options.program = test.program;
        options.module = test.module;
        std::string error;
        EXPECT_FALSE(platform::ObtainWordProcessor(options, error)) << test.name;
        EXPECT_FALSE(error.empty()) << test.name;
    }
}

} // namespace
