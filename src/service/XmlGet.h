#pragma once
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

} // namespace service
