// Reads any bytes as gemtext, lays the document out and writes it back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_sink.h"
#include "markup/gemtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::Document doc = quorvel::parse_gemtext(text);
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_gemtext(doc);
    return 0;
}
