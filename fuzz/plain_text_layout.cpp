// Reads any bytes as plain text, lays the document out and writes it back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_sink.h"
#include "markup/plain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::Document doc = quorvel::plain_text_document(text);
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_plain_text(doc);
    return 0;
}
