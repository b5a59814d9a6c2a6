#include <gtest/gtest.h>

#include "style/font_overrides.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

TEST(FontOverrides, TakeEffectWhateverTheShapeOfTheSheet)
{
    const FontOverrides fonts{"Say \"hi\"", "back\\slash", "Mono"};
    for (std::string_view source :
         {"", "(fonts (body Old)) ; no line feed", "(name a) (name b)",
          "; first\n(stylesheet (fonts (body Old))) ; a smile :)", "(stylesheet (name a)"}) {
        DocStyle style = builtin_style();
        apply_style_source(style, with_font_overrides(source, fonts).value(), "");
        EXPECT_EQ(preferred_fonts(style), fonts) << source;
        EXPECT_TRUE(style.warnings.empty()) << source;
    }
}

TEST(FontOverrides, StayOnOneLineAndWithinTheEditor)
{
    EXPECT_EQ(with_font_overrides("(stylesheet)", {.body = "a\r\nb"}),
              "(stylesheet\n(fonts (body \"ab\") (heading \"sans-serif\") (code \"monospace\"))\n)");
    EXPECT_FALSE(with_font_overrides(std::string(kMaxEditedStyleBytes - 1, ' '), {}));
}

}  // namespace
}  // namespace quorvel
