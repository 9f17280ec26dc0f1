/*
 * Maps program identifiers, compared without regard to ASCII case, to makers of automation objects
 * in one registry guarded by a mutex. Create first consumes any failure queued by FailNext for the
 * identifier. It then looks up the maker, runs it outside the lock and checks what it built.
 * Register adds a maker or replaces one under the same key.
 */
#include "platform/AutomationObject.h"
#include "platform/HttpRequest.h"
#include "platform/MailMessage.h"
#include "platform/WordApplication.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Lower-cases byte by byte, so "CDO.Message" and "cdo.message" share one entry; the cast to
// unsigned char keeps bytes above 127 valid input for tolower.
std::string Key(std::string_view progId)
{
    std::string key(progId);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

// A word processor that cannot be reached is reported on stderr and yields null, which Create
// turns into E_OUTOFMEMORY.
std::unique_ptr<AutomationObject> MakeWordProcessor()
{
    std::string error;
    auto word = ObtainWordProcessor(WordOptions{}, error);
    if (!word)
        std::fprintf(stderr, "quorvane: no word processor: %s\n", error.c_str());
    return word;
}

// count is how many more Create calls fail with code.
struct PendingFailure {
    int count = 0;
    std::uint32_t code = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, ObjectFactory::Maker> makers;
    std::map<std::string, PendingFailure> failures;

    Registry()
    {
        makers[Key("Microsoft.XMLHTTP")] = [] { return std::make_unique<HttpRequest>(); };
        makers[Key("MSXML2.DOMDocument")] = [] { return std::make_unique<XmlDocument>(); };
        makers[Key("CDO.Message")] = [] { return std::make_unique<MailMessage>(); };
        makers[Key("Word.Application")] = [] { return MakeWordProcessor(); };
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

std::string AutomationErrorText(std::uint32_t code)
{
    switch (code) {
    case kRegdbEClassNotReg:
        return "REGDB_E_CLASSNOTREG";
    case kCoEClassString:
        return "CO_E_CLASSSTRING";
    case kEOutOfMemory:
        return "E_OUTOFMEMORY";
    default:
        break;
    }
    // Unknown codes print as eight hex digits, e.g. 5 gives "0x00000005"; the 16-byte buffer holds
    // those ten characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", unsigned(code));
    return text;
}

std::unique_ptr<AutomationObject> ObjectFactory::Create(std::string_view progId, std::uint32_t& error)
{
    Maker maker;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const std::string key = Key(progId);
        auto failure = registry.failures.find(key);
        // A queued failure takes effect even for an unregistered identifier. After FailNext(id, 2,
        // code) the next two calls return null with code and the entry is erased, so the third
        // call builds normally.
        if (failure != registry.failures.end() && failure->second.count > 0) {
            error = failure->second.code;
            if (--failure->second.count == 0)
                registry.failures.erase(failure);
            return nullptr;
        }
        auto found = registry.makers.find(key);
        if (found == registry.makers.end()) {
            error = kCoEClassString;
            return nullptr;
        }
        maker = found->second;
    }
    // The maker runs after the lock is released, so a long-running maker does not block other
    // callers, and a maker that calls back into the registry does not deadlock on the mutex.
    auto object = maker();
    if (!object) {
        error = kEOutOfMemory;
        return nullptr;
    }
    // An HttpRequest that was built but is not Valid counts as a failure to create.
    if (auto* http = dynamic_cast<HttpRequest*>(object.get()); http && !http->Valid()) {
        error = kEOutOfMemory;
        return nullptr;
    }
    error = 0;
    return object;
}

void ObjectFactory::Register(std::string_view progId, Maker maker)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.makers[Key(progId)] = std::move(maker);
}

void ObjectFactory::FailNext(std::string_view progId, int count, std::uint32_t code)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // A count of zero or less cancels what is queued; otherwise the new count and code replace any
    // earlier ones.
    if (count <= 0)
        registry.failures.erase(Key(progId));
    else
        registry.failures[Key(progId)] = PendingFailure{count, code};
}

void ObjectFactory::ClearFailures()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.failures.clear();
}

} // namespace platform
