#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utf8.h"
#include "layout/text/font_roles.h"
#include "layout/text/paragraph_text.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

using ParagraphTextReading = PassFixture;

// A long text, whose widths are kept while it is read, and a short one, whose are not: characters of three
// bytes of every lead, well formed, overlong, surrogates, broken and cut short at the end, beside ASCII and
// characters of two and four bytes, and letters whose code points fall on one kept width by their last bits,
// read as the bytes spell them and as wide as the font makes each.
TEST_F(ParagraphTextReading, ReadsEveryCharacterAsItsBytesSpellItAndAsWideAsTheFontSetsIt)
{
    std::string pieces;
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
        for (const int second : {0x80, 0x9F, 0xA0, 0xBF, 0x41})
            pieces +=
                {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(0x80 + lead % 64)};
    pieces += "a\u00e9\u4e2d\u4e40\u4e2d\u4e40\U0001F600 \u5b57";
    for (const std::size_t copies : {std::size_t{1}, std::size_t{40}}) {
        std::string text;
        for (std::size_t copy = 0; copy < copies; ++copy)
            text += pieces;
        for (const std::string_view cut_short : {"", "\xe4", "\xe4\xb8"}) {
            const std::string bytes = text + std::string(cut_short);
            SCOPED_TRACE(testing::Message()
                         << copies << " copies, " << cut_short.size() << " bytes cut short");
            const std::vector<InlineSpan> spans = {InlineSpan{.text = bytes}};
            const flow::Paragraph paragraph{.node = 1, .spans = spans};
            flow::ParagraphText read;
            flow::read_text(pass, paragraph, 400, read);
            const Font& font = pass.font(FontRole::regular);
            std::size_t at = 0;
            std::size_t count = 0;
            while (at < bytes.size()) {
                const char32_t code_point = utf8_next(bytes, at);
                ASSERT_LT(count, read.chars.size());
                const flow::TextChar& ch = read.chars[count];
                ASSERT_EQ(ch.code_point, code_point) << count;
                ASSERT_EQ(ch.offset, count);
                ASSERT_EQ(ch.width, flow::char_width(font, code_point)) << count;
                ++count;
            }
            EXPECT_EQ(read.chars.size(), count);
        }
    }
}

}  // namespace
}  // namespace quorvel
