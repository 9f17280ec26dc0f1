// libquorvane_writer.so: the word processor ("Word.Application") on LibreOffice Writer, reached over
// UNO on a named pipe. Loaded by the program only when a step asks for the word processor.
#include "platform/WordApplication.h"
#include "platform/writer/WriterProcess.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace writer {

namespace {

constexpr int kRestartRequested = 81; // the office asks to be started again (first run of a profile)
constexpr int kHandOverSeconds = 30;  // an instance handing its arguments to a running one, then ending

// Converts through an OString; the std::string is built from its C string.
std::string Utf8(const OUString& text)
{
    return OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

OUString Ou(const std::string& text)
{
    return OUString(text.c_str(), sal_Int32(text.size()), RTL_TEXTENCODING_UTF8);
}

// The path is first made absolute against the current directory, so "out.pdf" run from /home/u
// becomes the URL of /home/u/out.pdf; a path the office cannot express as a URL throws WordError.
OUString FileUrl(const std::string& path)
{
    OUString url;
    const std::string absolute = std::filesystem::absolute(path).string();
    if (osl::FileBase::getFileURLFromSystemPath(Ou(absolute), url) != osl::FileBase::E_None)
        throw platform::WordError("not a file path: " + path);
    return url;
}

css::beans::PropertyValue Property(const char* name, const Any& value)
{
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// Builds the UNO sequence of named arguments that office calls take, in the order given.
Sequence<css::beans::PropertyValue> Properties(std::initializer_list<css::beans::PropertyValue> list)
{
    return Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

// Runs a call to the office, turning its failures into WordError with the office's own text.
template <class Call>
auto Guarded(const char* what, Call call)
{
    try {
        return call();
    } catch (const css::uno::Exception& failure) {
        // The message reads "<what>: <office text>", for example "save: …" for a failed store.
        throw platform::WordError(std::string(what) + ": " + Utf8(failure.Message));
    }
}

Reference<css::uno::XComponentContext> LocalContext()
{
    // A function-local static, so the local UNO runtime is bootstrapped once per process on first
    // use. Passing 0 to setenv keeps any URE_BOOTSTRAP already in the environment.
    static const Reference<css::uno::XComponentContext> context = [] {
        setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc", 0);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

struct Connection {
    Reference<css::lang::XComponent> bridge;
    Reference<css::uno::XComponentContext> context;
};

// Throws NoConnectException while nobody accepts on the pipe.
Connection Connect(const std::string& pipeName)
{
    const Reference<css::uno::XComponentContext> local = LocalContext();
    // The connect string "pipe,name=<pipeName>" matches the --accept argument that StepArguments
    // gives the office.
    const Reference<css::connection::XConnection> link =
        css::connection::Connector::create(local)->connect(Ou("pipe,name=" + pipeName));
    const Reference<css::bridge::XBridge> bridge =
        css::bridge::BridgeFactory::create(local)->createBridge(OUString(), "urp", link, nullptr);
    Connection connection;
    // UNO_QUERY_THROW throws if the bridge has no XComponent interface, which DisposeBridge needs
    // later.
    connection.bridge.set(bridge, UNO_QUERY_THROW);
    // The office's own component context; all later calls (desktop, filters, graphics) are made
    // through it.
    connection.context.set(bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
    return connection;
}

// The end of the path of the local socket an instance accepts on for `pipeName`.
std::string PipeSocketName(const std::string& pipeName)
{
    // For example, uid 1000 and pipe "p" give "/OSL_PIPE_1000_p".
    return "/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipeName;
}

std::string DefaultProfile()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // Uses XDG_CACHE_HOME when set and non-empty, otherwise $HOME/.cache, otherwise /tmp/.cache;
    // with HOME=/home/u and no XDG_CACHE_HOME, the profile lies under /home/u/.cache.
    const std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
    return base + "/quorvane/writer-profile";
}

std::string Profile(const platform::WordOptions& options)
{
    return options.profileDir.empty() ? DefaultProfile() : options.profileDir;
}

// The arguments that make an instance a step's: its pipe and its profile.
std::vector<std::string> StepArguments(const platform::WordOptions& options)
{
    // The same list is used to start an instance and, through LeftoverProcesses, to find one an
    // earlier step started. The profile is passed as a file URL.
    return {"--accept=pipe,name=" + options.pipeName + ";urp;",
            "-env:UserInstallation=" + Utf8(FileUrl(Profile(options)))};
}

std::vector<std::string> StartArguments(const platform::WordOptions& options)
{
    // The profile directory is created before each start; a filesystem error here is a
    // std::exception, which Obtain reports.
    std::filesystem::create_directories(Profile(options));
    std::vector<std::string> arguments = {"--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                                          "--nolockcheck"};
    for (std::string& argument : StepArguments(options))
        arguments.push_back(std::move(argument));
    return arguments;
}

void DisposeBridge(Connection& connection)
{
    // dispose can throw when the office is already gone; that is ignored.
    try {
        if (connection.bridge.is())
            connection.bridge->dispose();
    } catch (const css::uno::Exception&) {
        // Already gone with its process.
    }
    // Resets both references, so a later is() check on them sees nothing.
    connection = {};
}

// Connects and makes a first call. False while nobody accepts on the pipe, or when the bridge is dropped
// under that call (an office restarting itself after making a new profile), with `failure` telling why.
bool TryConnect(const std::string& pipeName, Connection& connection, std::string& failure)
{
    try {
        // Creating the desktop is the first real call; it proves that the office answers and does
        // not merely accept.
        connection = Connect(pipeName);
        css::frame::Desktop::create(connection.context);
        return true;
    } catch (const css::connection::NoConnectException& refused) {
        failure = Utf8(refused.Message);
    } catch (const css::uno::RuntimeException& dropped) {
        failure = Utf8(dropped.Message);
    }
    // The half-made bridge is disposed so that the next attempt starts clean.
    DisposeBridge(connection);
    return false;
}

// Starts an instance of its own and waits until it accepts on the pipe and answers. An office that ends
// asking to be started again (the first run of a profile) is started again, until the start time runs out.
Connection StartAndConnect(const platform::WordOptions& options, std::unique_ptr<WriterProcess>& process)
{
    // The deadline covers every restart, not each attempt alone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(options.startSeconds);
    std::string error;
    std::string failure;
    // A start that fails leaves Pid() at 0 with its reason in `error`, which the top of the loop
    // throws.
    process = std::make_unique<WriterProcess>(options.program, StartArguments(options), error);
    for (;;) {
        if (process->Pid() == 0)
            throw platform::WordError(error);
        Connection connection;
        const bool connected = TryConnect(options.pipeName, connection, failure);
        int exitCode = 0;
        // Running fills in exitCode once the process has ended.
        const bool running = process->Running(exitCode);
        // A connection is kept when ours still runs, or when it ended with any code but 81. When
        // it ended with 81 after the profile's first run, the bridge is dropped, a new process is
        // started and the loop retries 200 ms later.
        if (connected && (running || exitCode != kRestartRequested)) {
            // Ours ended without restarting, or runs without holding the pipe that answered: it hands its
            // arguments to an instance already running on its profile, the one that answered, and ends.
            if (running && ListensOn(process->Pid(), PipeSocketName(options.pipeName)) == false)
                process->End(kHandOverSeconds);
            // If ours has ended, there is no process of ours to end later, so the application is
            // not counted as started by the step.
            if (!process->Running(exitCode))
                process.reset();
            return connection;
        }
        DisposeBridge(connection);
        // Reached when the connection failed, or ours asked for a restart.
        if (!running) {
            if (exitCode != kRestartRequested)
                throw platform::WordError(options.program + " ended with code " + std::to_string(exitCode));
            process = std::make_unique<WriterProcess>(options.program, StartArguments(options), error);
        }
        // `failure` holds the message of the last connection attempt.
        if (std::chrono::steady_clock::now() >= until)
            throw platform::WordError(options.program + " did not accept on the pipe in time" +
                                      (failure.empty() ? "" : " (" + failure + ")"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The instance on the step's pipe and profile that an earlier step started and left running, taken over
// so that this step ends it; null when there is none.
std::unique_ptr<WriterProcess> LeftoverOfEarlierStep(const platform::WordOptions& options)
{
    // When several leftovers match, only the first is taken over.
    const std::vector<pid_t> leftovers = LeftoverProcesses(StepArguments(options));
    if (leftovers.empty())
        return nullptr;
    return std::make_unique<WriterProcess>(leftovers.front());
}

Reference<css::beans::XPropertySet> PageStyle(const Reference<css::text::XTextDocument>& document)
{
    // The settings go to the "Standard" page style, so they apply to every page that uses it.
    const Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    const Reference<css::container::XNameAccess> pageStyles(
        families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    return Reference<css::beans::XPropertySet>(pageStyles->getByName("Standard"), UNO_QUERY_THROW);
}

sal_Int32 Hundredths(double points)
{
    // One point is 25.4/72 mm, that is 2540/72 hundredths of a millimetre, and adding 0.5 rounds
    // the result: 72 pt gives 2540 and 36 pt gives 1270.
    return sal_Int32(points * 2540.0 / 72.0 + 0.5);
}

void Store(const Reference<css::text::XTextDocument>& document, const std::string& path, const char* filter)
{
    const Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
    // storeToURL writes a copy to the file, replacing any existing one, with the filter named.
    storable->storeToURL(FileUrl(path), Properties({Property("FilterName", Any(OUString::createFromAscii(filter))),
                                         Property("Overwrite", Any(true))}));
}

class WriterDocument : public platform::WordDocument {
public:
    explicit WriterDocument(Reference<css::text::XTextDocument> document) : document_(std::move(document)) {}
    ~WriterDocument() override
    {
        // Closes without saving; Guarded turns office failures into WordError, so the destructor
        // lets no exception out.
        try {
            Close(false);
        } catch (const platform::WordError&) {
        }
    }

    void SetPageSetup(const platform::WordPageSetup& setup) override
    {
        Guarded("page setup", [&] {
            const Reference<css::beans::XPropertySet> style = PageStyle(Live());
            sal_Int32 width = 0;
            sal_Int32 height = 0;
            // A value that cannot be extracted leaves 0.
            style->getPropertyValue("Width") >>= width;
            style->getPropertyValue("Height") >>= height;
            const bool landscape = setup.orientation == platform::kWordOrientationLandscape;
            // The sides are swapped only when the current shape disagrees with the request: a
            // portrait 21000×29700 page asked for landscape gives width > height false against
            // landscape true, so it becomes 29700×21000.
            if (landscape != (width > height))
                std::swap(width, height);
            style->setPropertyValue("IsLandscape", Any(landscape));
            style->setPropertyValue("Width", Any(width));
            style->setPropertyValue("Height", Any(height));
            style->setPropertyValue("LeftMargin", Any(Hundredths(setup.leftMargin)));
            style->setPropertyValue("TopMargin", Any(Hundredths(setup.topMargin)));
            style->setPropertyValue("RightMargin", Any(Hundredths(setup.rightMargin)));
            style->setPropertyValue("BottomMargin", Any(Hundredths(setup.bottomMargin)));
        });
    }

    void SaveAs(const std::string& path, std::optional<int> format) override
    {
        // No format, or kWordFormatDefault, saves as .docx; kWordFormatDocument97 saves as .doc;
        // any other format throws before the office is called.
        const bool word97 = format == platform::kWordFormatDocument97;
        if (format && !word97 && *format != platform::kWordFormatDefault)
            throw platform::WordError("unsupported save format " + std::to_string(*format));
        Guarded("save", [&] { Store(Live(), path, word97 ? "MS Word 97" : "MS Word 2007 XML"); });
    }

    void ExportAsFixedFormat(const std::string& path, int format, bool openAfterExport) override
    {
        // Only PDF is exported, and only without opening the file afterwards.
        if (format != platform::kWordFixedFormatPdf || openAfterExport)
            throw platform::WordError("unsupported fixed-format export " + std::to_string(format));
        Guarded("export", [&] { Store(Live(), path, "writer_pdf_Export"); });
    }

    void Close(bool saveChanges) override
    {
        if (saveChanges)
            throw platform::WordError("closing with a save is not supported");
        if (!document_.is())
            return;
        // The reference is cleared before the office call, so the document counts as closed even
        // if close throws, and a second Close returns at once.
        const Reference<css::util::XCloseable> closeable(document_, UNO_QUERY);
        document_.clear();
        Guarded("close", [&] {
            if (closeable.is())
                closeable->close(true);
        });
    }

private:
    const Reference<css::text::XTextDocument>& Live() const
    {
        // Every operation after Close throws here rather than reaching the office.
        if (!document_.is())
            throw platform::WordError("the document is closed");
        return document_;
    }

    Reference<css::text::XTextDocument> document_;
};

// A filter name of the office paired with the file pattern offered for it.
struct WriterFilter {
    const char* name;
    const char* extensions;
};

// The Save-As choices of the word processor that it has a filter for, in this order.
constexpr WriterFilter kSaveAsFilters[] = {
    {"writer8", "*.odt"},
    {"MS Word 2007 XML", "*.docx"},
    {"MS Word 97", "*.doc"},
    {"Rich Text Format", "*.rtf"},
    {"writer_pdf_Export", "*.pdf"},
    {"Text", "*.txt"},
};

class WriterApplication : public platform::WordApplication {
public:
    WriterApplication(Connection connection, std::unique_ptr<WriterProcess> process)
        : connection_(std::move(connection)), process_(std::move(process))
    {
    }

    ~WriterApplication() override
    {
        // An office this step started or took over is ended; one that was already running is only
        // disconnected and left running.
        if (process_)
            CerrarProceso();
        else
            DropBridge();
    }

    std::string Version() override
    {
        // Reports "16.0" when the office has the .docx filter, otherwise "11.0".
        return HasFilter("MS Word 2007 XML") ? "16.0" : "11.0";
    }

    std::unique_ptr<platform::WordDocument> DocumentsAdd() override
    {
        return Guarded("new document", [&]() -> std::unique_ptr<platform::WordDocument> {
            const Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(connection_.context);
            Reference<css::text::XTextDocument> document(
                desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                              Properties({Property("Hidden", Any(true))})),
                UNO_QUERY);
            // A component that is not a text document gives null.
            if (!document.is())
                return nullptr;
            // Remembered for InlineShapesAddPicture; the WriterDocument keeps a reference of its
            // own.
            lastDocument_ = document;
            return std::make_unique<WriterDocument>(document);
        });
    }

    std::vector<std::string> FileDialogFilters(int dialogKind) override
    {
        std::vector<std::string> extensions;
        // Only the Save-As dialog gets filters; every other kind gets an empty list.
        if (dialogKind != platform::kWordFileDialogSaveAs)
            return extensions;
        // Keeps the order of kSaveAsFilters and skips each filter the office lacks; each check is
        // a call to the office.
        for (const WriterFilter& filter : kSaveAsFilters)
            if (HasFilter(filter.name))
                extensions.push_back(filter.extensions);
        return extensions;
    }

    void InlineShapesAddPicture(const std::string& file, bool linkToFile, bool saveWithDocument) override
    {
        // Only embedded pictures are supported: linked ones, or ones not saved with the document,
        // are refused before any office call.
        if (linkToFile || !saveWithDocument)
            throw platform::WordError("only embedded pictures are supported");
        if (!std::filesystem::is_regular_file(file))
            throw platform::WordError("no picture file " + file);
        // The picture goes into the document most recently made by DocumentsAdd.
        const Reference<css::text::XTextDocument> document = lastDocument_;
        if (!document.is())
            throw platform::WordError("no document to insert the picture into");
        Guarded("insert picture", [&] { InsertPicture(document, file); });
    }

    bool StartedByStep() const override { return process_ != nullptr; }
    // 0 when the office was not started or taken over by this step.
    int StartedProcessId() const override { return process_ ? int(process_->Pid()) : 0; }

    void CerrarProceso() override
    {
        // Without a process of its own this does nothing; otherwise the bridge is dropped before
        // the process is ended.
        if (!process_)
            return;
        DropBridge();
        process_->End(0);
        process_.reset();
    }

private:
    bool HasFilter(const char* name)
    {
        return Guarded("filters", [&] {
            // The filter factory is created in the office on each call; its names are the filter
            // names.
            const Reference<css::container::XNameAccess> filters(
                connection_.context->getServiceManager()->createInstanceWithContext(
                    "com.sun.star.document.FilterFactory", connection_.context),
                UNO_QUERY_THROW);
            return bool(filters->hasByName(OUString::createFromAscii(name)));
        });
    }

    void InsertPicture(const Reference<css::text::XTextDocument>& document, const std::string& file)
    {
        // The office reads the picture from the file's URL; a null graphic means the file was not
        // a picture it could read.
        const Reference<css::graphic::XGraphic> graphic =
            css::graphic::GraphicProvider::create(connection_.context)
                ->queryGraphic(Properties({Property("URL", Any(FileUrl(file)))}));
        if (!graphic.is())
            throw platform::WordError("not a picture: " + file);
        css::awt::Size size;
        // The picture's natural size in hundredths of a millimetre; when it cannot be read it
        // stays 0 and no size is set below.
        Reference<css::beans::XPropertySet>(graphic, UNO_QUERY_THROW)->getPropertyValue("Size100thMM") >>= size;

        const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
        const Reference<css::text::XTextContent> picture(
            factory->createInstance("com.sun.star.text.TextGraphicObject"), UNO_QUERY_THROW);
        const Reference<css::beans::XPropertySet> properties(picture, UNO_QUERY_THROW);
        // Anchored as a character, the picture sits in the text flow like a letter.
        properties->setPropertyValue("AnchorType", Any(css::text::TextContentAnchorType_AS_CHARACTER));
        properties->setPropertyValue("Graphic", Any(graphic));
        if (size.Width > 0 && size.Height > 0) {
            properties->setPropertyValue("Width", Any(size.Width));
            properties->setPropertyValue("Height", Any(size.Height));
        }
        const Reference<css::text::XText> text = document->getText();
        const Reference<css::text::XTextCursor> cursor = text->createTextCursor();
        // The cursor is collapsed at the end of the text, and absorb is false, so the picture is
        // appended and nothing is replaced.
        cursor->gotoEnd(false);
        text->insertTextContent(Reference<css::text::XTextRange>(cursor.get()), picture, false);
    }

    void DropBridge()
    {
        // The document reference goes through the bridge, so it is cleared before the bridge is
        // disposed.
        lastDocument_.clear();
        DisposeBridge(connection_);
    }

    Connection connection_;
    std::unique_ptr<WriterProcess> process_;
    Reference<css::text::XTextDocument> lastDocument_; // where pictures go
};

// An office that ends in the middle of a call (one restarting itself, one killed) must not end this
// program too: a write to its dropped pipe then fails with EPIPE, which the bridge reports, instead of
// raising SIGPIPE. The offices this module starts get the default back.
void IgnoreDroppedPipes()
{
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

platform::WordApplication* Obtain(const platform::WordOptions& options, std::string& error)
{
    // Done before the first connection, so that a dropped pipe during connecting cannot end the
    // program.
    IgnoreDroppedPipes();
    try {
        Connection connection;
        std::string failure;
        std::unique_ptr<WriterProcess> process;
        // An office already accepting on the pipe is used first; only when none answers is one
        // started.
        if (!TryConnect(options.pipeName, connection, failure))
            connection = StartAndConnect(options, process);
        // When an office was already running, an instance left by an earlier step on the same pipe
        // and profile is taken over, so that this application ends it.
        if (!process)
            process = LeftoverOfEarlierStep(options);
        // The caller owns the returned object.
        return new WriterApplication(std::move(connection), std::move(process));
    } catch (const css::uno::Exception& failure) {
        error = Utf8(failure.Message);
    } catch (const cppu::BootstrapException& failure) {
        // Failures of the local UNO bootstrap, including a missing runtime, end here.
        error = Utf8(failure.getMessage());
    } catch (const std::exception& failure) {
        // Any other std::exception, such as a filesystem error or WordError, ends here too; each
        // failure returns null with `error` set.
        error = failure.what();
    }
    return nullptr;
}

} // namespace

} // namespace writer

// C linkage and default visibility let dlsym find the function by this plain name, which is the
// name WordProcessor.cpp looks up.
extern "C" __attribute__((visibility("default"))) platform::WordApplication*
quorvane_writer_obtain(const platform::WordOptions& options, std::string& error)
{
    return writer::Obtain(options, error);
}
