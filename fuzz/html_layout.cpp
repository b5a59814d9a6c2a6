// Reads any bytes as an HTML page, lays out what was imported and writes it as markup. The first byte picks
// where the page comes from: a site with hints of its own, a file, or a converter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/html/page_import.h"
#include "layout_sink.h"
#include "markup/markup.h"

namespace {

struct Origin {
    std::string_view address;
    quorvel::HtmlOrigin origin;
};

constexpr std::array<Origin, 4> kOrigins = {{
    {"", quorvel::HtmlOrigin::Page},
    {"https://en.wikipedia.org/wiki/Page", quorvel::HtmlOrigin::Page},
    {"https://example.org/blog/2024/post.html", quorvel::HtmlOrigin::Page},
    {"", quorvel::HtmlOrigin::Converter},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Origin& from = kOrigins[data[0] % kOrigins.size()];
    const std::string_view html(reinterpret_cast<const char*>(data) + 1, size - 1);
    const quorvel::Document doc = quorvel::parse_html_page(html, from.address, from.origin);
    quorvel::fuzz::lay_out(doc);
    (void)quorvel::serialize_markup(doc);
    return 0;
}
