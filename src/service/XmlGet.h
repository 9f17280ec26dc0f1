#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace service {

// The text between the first "<tag>" and the first "</tag>" of `text` (the closing tag is
// searched from the start of the text). The tag name is trimmed; case counts; the result
// is neither trimmed nor decoded. Empty when the opening tag is absent or the closing tag
// does not follow it. Elements with attributes, a prefix or as an empty-element tag are
// not found.
std::string XmlGet(std::string_view tag, std::string_view text);
// The same, as a view into `text`.
std::string_view XmlGetView(std::string_view tag, std::string_view text);

// True when the text holds nothing but blanks, tabs or line breaks.
bool IsBlank(std::string_view text);

// The `_d_error` found in the text that follows the first "</_d_error>"; empty when none.
std::string SecondDError(std::string_view reply);

// True when `resultado` begins with "true".
bool ResultadoIsTrue(std::string_view reply);

// The walk over <list> elements: the first slice starts at the first "<list>"; each next
// one is the text after the first "</list>" of the previous; the walk ends when a slice
// holds no "<list>". With `cycleWhenNone`, a reply without any "<list>" gives one slice,
// the whole reply. Read the current element's fields with XmlGet on its slice.
// The slices are views into `reply`, which must outlive them: a temporary reply does not compile.
std::vector<std::string_view> ListSlices(std::string_view reply, bool cycleWhenNone = false);
template <class Text>
    requires std::is_same_v<std::remove_cvref_t<Text>, std::string> && (!std::is_lvalue_reference_v<Text>)
std::vector<std::string_view> ListSlices(Text&& reply, bool cycleWhenNone = false) = delete;

// The same walk read in one pass: every field of every element as XmlGet on the element's slice
// gives it (an element that lacks a child takes the next element's value, the closing tag is the
// first one from the slice's start), without scanning the rest of the reply for each field.
//
//   const std::string_view tags[] = {"serie", "nombre"};
//   ListReader lists(reply.text, tags);
//   while (lists.Next())
//       use(lists.Field(0), lists.Field(1));
//
// One scan of the reply notes where each tag opens and closes; the walk then moves one cursor per
// tag. The reply and the tag names must outlive the reader.
class ListReader {
public:
    ListReader(std::string_view reply, std::span<const std::string_view> tags, bool cycleWhenNone = false);
    ListReader(std::string&& reply, std::span<const std::string_view> tags, bool cycleWhenNone = false) = delete;

    // Moves to the next element; false when the walk has ended.
    bool Next();
    // The current element's value of tags[i] (a view into the reply; empty when absent).
    std::string_view Field(size_t i) const { return values_[i]; }
    // Where that value stands in the reply (npos when it is empty): equal places, the same text.
    size_t Source(size_t i) const { return sources_[i]; }
    // The current element's slice: the reply from the element's start to its end.
    std::string_view Slice() const { return reply_.substr(start_); }

private:
    struct Places {
        std::vector<uint32_t> opens;
        std::vector<uint32_t> closes;
        size_t nextOpen = 0;
        size_t nextClose = 0;
    };
    void Scan();
    void ReadFields();
    static size_t FirstFrom(const std::vector<uint32_t>& at, size_t& cursor, size_t from);

    std::string_view reply_;
    std::vector<std::string> tags_;   // trimmed names
    std::vector<Places> places_;      // one per tag, then "list"
    std::vector<std::string_view> values_;
    std::vector<size_t> sources_;
    bool cycleWhenNone_ = false;
    bool started_ = false;
    bool ended_ = false;
    bool bySlices_ = false;           // a reply too large for the positions: XmlGet per slice
    size_t start_ = 0;
};

} // namespace service
