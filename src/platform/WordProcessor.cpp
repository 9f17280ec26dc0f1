/*
 * Loads the word-processor module at run time and asks it for the application object.
 * ObtainWordProcessor takes the module path from the options or, when that is empty, places a
 * fixed file name beside the running executable, found through /proc/self/exe. It then opens the
 * module with dlopen, looks up its exported entry function and calls it. Every failure leaves a
 * message in `error` and returns null; on success the caller owns the object.
 */
#include "platform/WordApplication.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* kWriterModule = "libquorvane_writer.so";
constexpr const char* kWriterEntry = "quorvane_writer_obtain";
using WriterEntry = WordApplication* (*)(const WordOptions&, std::string&);

std::string ModuleBesideProgram()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute())
        return {};
    return (program.parent_path() / kWriterModule).string();
}

// The module stays loaded for the rest of the run (its runtime cannot be unloaded safely).
WriterEntry LoadWriterEntry(const std::string& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* text = dlerror();
        // dlerror can return null, hence the fallback text.
        error = text ? text : "cannot load " + path;
        return nullptr;
    }
    auto entry = reinterpret_cast<WriterEntry>(dlsym(handle, kWriterEntry));
    if (!entry)
        error = std::string("no entry point in ") + path;
    return entry;
}

} // namespace

std::unique_ptr<WordApplication> ObtainWordProcessor(const WordOptions& options, std::string& error)
{
    const std::string path = options.module.empty() ? ModuleBesideProgram() : options.module;
    if (path.empty()) {
        error = "cannot read /proc/self/exe";
        return nullptr;
    }
    WriterEntry entry = LoadWriterEntry(path, error);
    if (!entry)
        return nullptr;
    return std::unique_ptr<WordApplication>(entry(options, error));
}

} // namespace platform
