// Reads any bytes as an S-expression document, lays it out and writes it as markup.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_sink.h"
#include "markup/markup.h"
#include "markup/sexpr_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::Document doc = quorvel::parse_sexpr(text);
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_markup(doc);
    return 0;
}
