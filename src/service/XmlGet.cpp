/*
 * Reads values out of service replies by searching for literal "<tag>" and "</tag>" text, without
 * parsing XML, and XmlGetView is the base the other helpers build on. ListSlices and ListReader
 * walk the same <list> elements. ListReader first records, in one Scan, each place where a wanted
 * tag or "list" opens or closes, then reads every element through forward-only cursors. When a tag
 * name cannot be scanned or the reply is too large for 32-bit positions, it calls XmlGetView on
 * each slice instead.
 */
#include "service/XmlGet.h"

#include <algorithm>
#include <cstring>

namespace service {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view XmlGetView(std::string_view tag, std::string_view text)
{
    const std::string name(Trim(tag));
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const size_t p = text.find(open);
    if (p == std::string_view::npos)
        return {};
    const size_t start = p + open.size();
    // The close is looked for from the text's start, not after the open. In "</a><a>x</a>", q is
    // 0, which is not past start 7, so the result is empty even though a later close exists.
    const size_t q = text.find(close);
    if (q == std::string_view::npos || q <= start)
        return {};
    return text.substr(start, q - start);
}

std::string XmlGet(std::string_view tag, std::string_view text)
{
    return std::string(XmlGetView(tag, text));
}

bool IsBlank(std::string_view text)
{
    return Trim(text).empty();
}

std::string SecondDError(std::string_view reply)
{
    constexpr std::string_view close = "</_d_error>";
    // "<_d_error>1</_d_error><_d_error>2</_d_error>" gives "2". With only one error element, the
    // rest of the reply holds none and the result is empty.
    const size_t end = reply.find(close);
    if (end == std::string_view::npos)
        return {};
    return XmlGet("_d_error", reply.substr(end + close.size()));
}

bool ResultadoIsTrue(std::string_view reply)
{
    return XmlGet("resultado", reply).starts_with("true");
}

std::vector<std::string_view> ListSlices(std::string_view reply, bool cycleWhenNone)
{
    std::vector<std::string_view> slices;
    constexpr std::string_view open = "<list>";
    constexpr std::string_view close = "</list>";
    const size_t first = reply.find(open);
    if (first == std::string_view::npos) {
        if (cycleWhenNone)
            slices.push_back(reply);
        return slices;
    }
    // Each "<list>" and "</list>" is looked for once, whatever lies between them.
    size_t start = first;
    size_t nextOpen = first;
    size_t nextClose = reply.find(close, first);
    while (nextOpen != std::string_view::npos) {
        // Each slice runs to the reply's end. For "<list>a</list><list>b</list>", the first slice
        // is the whole reply. The close at 7 moves start to 14, where the next open gives a second
        // slice; from 28 no open remains, so the walk stops with two slices.
        slices.push_back(reply.substr(start));
        if (nextClose == std::string_view::npos)
            break; // an unclosed element: nothing follows it
        start = nextClose + close.size();
        // An open already found at or past the new start is still the first one from there, so it
        // is not searched for again.
        if (nextOpen < start)
            nextOpen = reply.find(open, start);
        nextClose = reply.find(close, start);
    }
    return slices;
}

namespace {

constexpr std::string_view kList = "list";

bool UsableTag(std::string_view name)
{
    return !name.empty() && name.find_first_of("<>") == std::string_view::npos;
}

} // namespace

ListReader::ListReader(std::string_view reply, std::span<const std::string_view> tags, bool cycleWhenNone)
    : reply_(reply), cycleWhenNone_(cycleWhenNone)
{
    for (std::string_view tag : tags) {
        tags_.emplace_back(Trim(tag));
        // Scan reads a name between "<" and ">", so an empty name, or one holding either sign,
        // could never match. Such a tag forces the per-slice reading, as does a reply too large
        // for the uint32_t positions.
        bySlices_ = bySlices_ || !UsableTag(tags_.back());
    }
    values_.resize(tags_.size());
    sources_.assign(tags_.size(), std::string_view::npos);
    places_.resize(tags_.size() + 1);
    bySlices_ = bySlices_ || reply_.size() > UINT32_MAX;
    if (!bySlices_)
        Scan();
}

// Notes every "<tag>" and "</tag>" of the tags and of "list". Names hold no "<", so each one
// begins at a "<"; the name is looked for only as far as the longest tag reaches.
void ListReader::Scan()
{
    size_t longest = kList.size();
    for (const std::string& tag : tags_)
        longest = std::max(longest, tag.size());
    // A name is a field's, the walk's "list", or both (a field named "list").
    auto note = [this](std::string_view name, bool closing, uint32_t at) {
        for (size_t i = 0; i < tags_.size(); ++i)
            if (tags_[i] == name)
                (closing ? places_[i].closes : places_[i].opens).push_back(at);
        if (name == kList)
            (closing ? places_.back().closes : places_.back().opens).push_back(at);
    };
    const char* const text = reply_.data();
    const size_t size = reply_.size();
    size_t i = 0;
    while (i < size) {
        const void* lt = std::memchr(text + i, '<', size - i);
        if (!lt)
            break;
        i = size_t(static_cast<const char*>(lt) - text);
        const size_t from = i + 1;
        // The two extra bytes leave room for the "/" and the ">". With tags {"serie"}, longest is
        // 5, so 7 bytes are searched, and the ">" of "</serie>" is found at the last of them.
        const size_t reach = std::min(longest + 2, size - from);
        const void* gt = std::memchr(text + from, '>', reach);
        if (gt) {
            const size_t end = size_t(static_cast<const char*>(gt) - text);
            const std::string_view name(text + from, end - from);
            note(name, false, uint32_t(i));
            if (name.starts_with('/'))
                note(name.substr(1), true, uint32_t(i));
        }
        i = from;
    }
}

// Returns the first noted position at or after `from`. The cursor only moves forward, so calls on
// one list must pass a `from` that never decreases, which holds because start_ only grows.
size_t ListReader::FirstFrom(const std::vector<uint32_t>& at, size_t& cursor, size_t from)
{
    while (cursor < at.size() && at[cursor] < from)
        ++cursor;
    return cursor < at.size() ? at[cursor] : std::string_view::npos;
}

bool ListReader::Next()
{
    if (ended_)
        return false;
    constexpr std::string_view open = "<list>";
    constexpr std::string_view close = "</list>";
    Places& list = places_.back();
    auto firstOpen = [&](size_t from) {
        return bySlices_ ? reply_.find(open, from) : FirstFrom(list.opens, list.nextOpen, from);
    };
    size_t start = 0;
    if (!started_) {
        started_ = true;
        start = firstOpen(0);
        if (start == std::string_view::npos) {
            ended_ = true;
            if (!cycleWhenNone_)
                return false;
            start_ = 0;
            ReadFields();
            return true;
        }
    } else {
        // The current element ends at the first "</list>" from its start. The walk goes on only
        // when an "<list>" follows that close, and the next element begins right after it, as in
        // ListSlices.
        const size_t end = bySlices_ ? reply_.find(close, start_) : FirstFrom(list.closes, list.nextClose, start_);
        if (end == std::string_view::npos || firstOpen(end + close.size()) == std::string_view::npos) {
            ended_ = true;
            return false;
        }
        start = end + close.size();
    }
    start_ = start;
    ReadFields();
    return true;
}

void ListReader::ReadFields()
{
    for (size_t i = 0; i < tags_.size(); ++i) {
        std::string_view value;
        if (bySlices_) {
            value = XmlGetView(tags_[i], Slice());
        } else {
            Places& at = places_[i];
            const size_t p = FirstFrom(at.opens, at.nextOpen, start_);
            const size_t q = FirstFrom(at.closes, at.nextClose, start_);
            // The value begins after "<", the name and ">". As in XmlGetView, the close is the
            // first one from start_, not the first after the open, and it must lie past begin.
            const size_t begin = p + tags_[i].size() + 2;
            if (p != std::string_view::npos && q != std::string_view::npos && q > begin)
                value = reply_.substr(begin, q - begin);
        }
        values_[i] = value;
        sources_[i] = value.empty() ? std::string_view::npos : size_t(value.data() - reply_.data());
    }
}

} // namespace service
