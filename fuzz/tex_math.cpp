// Reads any bytes as the TeX source of a formula and sets it, in display and in text style.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout_sink.h"
#include "typeset/fonts/font_set.h"
#include "typeset/math/math_font.h"
#include "typeset/math/math_layout.h"
#include "typeset/math/tex_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::MathParse parse = quorvel::parse_math(text);
    if (const quorvel::MathFont* font = quorvel::fuzz::fonts().math_font()) {
        for (bool display : {true, false})
            (void)quorvel::layout_math(parse.root, *font, display);
    }
    return 0;
}
