#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Base of every object the factory creates by ProgID.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
};

// Error codes the factory reports (HRESULT values).
inline constexpr std::uint32_t kRegdbEClassNotReg = 0x80040154u; // class not registered
inline constexpr std::uint32_t kCoEClassString = 0x800401F3u;    // invalid class string (unknown ProgID)
inline constexpr std::uint32_t kEOutOfMemory = 0x8007000Eu;

// The last automation error of a creation: a symbolic name for the common codes,
// otherwise "0x" and the code in eight lower-case hexadecimal digits.
std::string AutomationErrorText(std::uint32_t code);

// Creates automation objects by ProgID (matched without regard to case).
// Registered from the start: "Microsoft.XMLHTTP" (HttpRequest), "MSXML2.DOMDocument" (XmlDocument),
// "CDO.Message" (MailMessage) and "Word.Application" (WordApplication.h, with the default WordOptions).
class ObjectFactory {
public:
    using Maker = std::function<std::unique_ptr<AutomationObject>()>;

    // Null on failure, with `error` set to the HRESULT code.
    static std::unique_ptr<AutomationObject> Create(std::string_view progId, std::uint32_t& error);

    // Typed creation: null when the ProgID fails or makes another kind of object.
    template <class T>
    static std::unique_ptr<T> CreateAs(std::string_view progId, std::uint32_t& error)
    {
        auto object = Create(progId, error);
        if (!object)
            return nullptr;
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        error = kCoEClassString;
        return nullptr;
    }

    // Adds or replaces the maker of a ProgID.
    static void Register(std::string_view progId, Maker maker);

    // Test seam: the next `count` creations of `progId` fail with `code`.
    static void FailNext(std::string_view progId, int count, std::uint32_t code = kRegdbEClassNotReg);
    // Test seam: forget every pending failure.
    static void ClearFailures();
};

} // namespace platform
