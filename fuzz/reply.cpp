// The reply sorting, the textual reading of replies (XmlGet, the <list> walk) and the masking of the
// password elements a reply echoes, on any text.
#include "support/FuzzFiles.h"

#include "service/Copies.h"
#include "service/Exchange.h"
#include "service/XmlGet.h"

#include <array>
#include <span>
#include <string_view>

namespace {

// XmlGet looks up each of these names on every slice. The last name is empty, so XmlGet is also
// run with nothing to look for; it is left out of the one-pass reader below.
constexpr std::array<std::string_view, 9> kTags{
    "_d_error", "codigoTransaccion", "resultado", "_id_transaccion", "list", "gtin", "numero_serial",
    "faultstring", "",
};

// Compares storage addresses, so a slice passes only if it is a view into the reply itself, not a
// copy. An empty view counts as inside wherever it points.
bool Inside(std::string_view part, std::string_view whole)
{
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void ReadFields(std::string_view slice)
{
    for (std::string_view tag : kTags) {
        const std::string v = service::XmlGet(tag, slice);
        // A value must occur in the slice it came from, so it can never be longer than the slice.
        // An empty value passes because find of an empty string succeeds.
        fuzz::Check(v.size() <= slice.size() && slice.find(v) != std::string_view::npos,
                    "XmlGet gave text that is not in the reply");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The sorter is static, so one sorter sees every input in turn. Comparing it with a fresh
    // SortReply shows whether anything it keeps from earlier replies changes the outcome or the
    // error text.
    static service::ReplySorter sorter;
    const service::Reply kept = sorter.Sort(text);
    const service::Reply fresh = service::SortReply(text);
    fuzz::Check(kept.outcome == fresh.outcome && kept.errorText == fresh.errorText,
                "a reused sorter sorts a reply differently");
    fuzz::Check(fresh.outcome != service::Outcome::SendFailure || fresh.errorText.empty(),
                "a send failure carries an error text");
    service::SecondDError(text);
    service::ResultadoIsTrue(text);
    service::IsBlank(text);
    for (bool cycle : {false, true}) {
        size_t walked = 0;
        for (std::string_view slice : service::ListSlices(text, cycle)) {
            fuzz::Check(Inside(slice, text), "a list slice lies outside the reply");
            ReadFields(slice);
            ++walked;
        }
        // At most one slice per six bytes of reply, plus one: a 30-byte reply may give 6 slices.
        fuzz::Check(walked <= size / 6 + 1, "the list walk gave more slices than the reply has elements");
        // The one-pass reader reads what XmlGet reads on each slice (the empty name left out: the
        // reader reads slice by slice when it is given one).
        const std::span<const std::string_view> named = std::span(kTags).first(kTags.size() - 1);
        service::ListReader reader(text, named, cycle);
        size_t read = 0;
        for (std::string_view slice : service::ListSlices(text, cycle)) {
            // The reader must give one entry for each slice of the walk, in the same order, and
            // Field(i) must equal XmlGet of named[i] on that slice.
            fuzz::Check(reader.Next(), "the one-pass reader ended before the walk");
            for (size_t i = 0; i < named.size(); ++i)
                fuzz::Check(reader.Field(i) == service::XmlGet(named[i], slice),
                            "the one-pass reader read another value than the walk");
            ++read;
        }
        fuzz::Check(read == walked && !reader.Next(), "the one-pass reader went on after the walk");
    }
    for (std::string_view operation : {"sendMedicamentos", "getTransaccionesWS"}) {
        const std::vector<service::TextRange> contents = service::PasswordContents(text, operation);
        // from is the end of the last content seen, and kept adds up the bytes that lie between
        // contents.
        size_t from = 0;
        size_t kept = 0;
        for (const service::TextRange& content : contents) {
            // This check runs before the subtraction below, because a content that begins before
            // from would make content.begin - from wrap around as a size_t.
            fuzz::Check(from <= content.begin && content.begin <= content.end && content.end <= text.size(),
                        "a password content lies out of order or outside the reply");
            kept += content.begin - from;
            from = content.end;
        }
        kept += text.size() - from;
        // Each content must become exactly 8 characters. For example, a 100-byte reply with one
        // content at 40..50 keeps 90 bytes, so the masked reply must be 98 bytes.
        fuzz::Check(service::MaskPasswords(text, operation).size() == kept + 8 * contents.size(),
                    "the masked reply is not the reply with its password contents replaced");
    }
    return 0;
}
