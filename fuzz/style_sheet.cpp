// Reads any bytes as a style sheet over the default style, then applies each variant that it names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "style/doc_style.h"
#include "style/style_sheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quorvel::DocStyle style;
    quorvel::apply_style_source(style, text, "fuzz");
    std::vector<std::string> names;
    for (const auto& [name, forms] : style.variants)
        names.push_back(name);
    for (const std::string& name : names)
        (void)quorvel::apply_style_variant(style, name);
    return 0;
}
