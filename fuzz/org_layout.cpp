// Reads any bytes as Org, lays the document out and writes it back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_sink.h"
#include "markup/org.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::Document doc = quorvel::parse_org(text);
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_org(doc);
    return 0;
}
