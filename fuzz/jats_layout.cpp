// Reads any bytes as a journal article, with its MathML, lays out what was converted and writes it as
// markup.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/jats/jats.h"
#include "layout_sink.h"
#include "markup/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const quorvel::Document doc = quorvel::jats_document(xml, "https://example.org/articles/1");
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_markup(doc);
    return 0;
}
