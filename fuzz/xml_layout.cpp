// Reads any bytes as the XML form, lays out what was read and writes it back, which must read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "layout_sink.h"
#include "markup/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quorvel::Document doc;
    try {
        doc = quorvel::parse_xml(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    quorvel::fuzz::lay_out(doc);
    std::string written;
    try {
        written = quorvel::serialize_xml(doc, nullptr, quorvel::XmlInvalid::Replace);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    // What the writer made of a tree that the reader built, the reader takes.
    try {
        (void)quorvel::parse_xml(written);
    } catch (const std::invalid_argument&) {
        std::abort();
    }
    return 0;
}
