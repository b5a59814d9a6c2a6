// Reads any bytes as a service's answer in text or XML: a feed, a site map, robots.txt, a Gopher menu, a Nex
// directory, the links of a page, or the parts of a news article. The first byte picks which.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "markup/markup.h"
#include "services/discovery/feed_detection.h"
#include "services/discovery/feed_document.h"
#include "services/discovery/sitemap_reader.h"
#include "services/smallnet/menu_pages.h"
#include "services/usenet/mail_text.h"

namespace {

using Reader = std::function<void(std::string_view)>;

// The table is built on the first call and shared by later ones. An input's first byte selects by
// position, so a new reader placed anywhere but at the end changes what existing seeds exercise.
const std::array<Reader, 7>& readers()
{
    static const std::array<Reader, 7> all{
        [](std::string_view text) {
            // The error text is not looked at; only a feed that yields a document goes on to the
            // markup writer.
            std::string error;
            if (const std::optional<quorvel::Document> doc =
                    quorvel::parse_feed(text, "https://example.org/feed.xml", &error))
                (void)quorvel::serialize_markup(*doc);
        },
        [](std::string_view text) { (void)quorvel::parse_sitemap_xml(text); },
        [](std::string_view text) { (void)quorvel::robots_sitemaps(text); },
        [](std::string_view text) {
            // The menu is turned into Markdown and parsed again, so the input exercises both the
            // converter and the markup reader on what it wrote.
            const auto items = quorvel::parse_gopher_menu(text);
            (void)quorvel::parse_markup(quorvel::gopher_menu_to_markdown(items, "gopher://example.org/1/"));
        },
        [](std::string_view text) {
            (void)quorvel::parse_markup(quorvel::nex_directory_to_markdown(text, "nex://example.org/dir/"));
        },
        [](std::string_view text) { (void)quorvel::feed_links(text, "https://example.org/a/"); },
        [](std::string_view text) {
            (void)quorvel::decode_mime_header(text);
            (void)quorvel::mail_display_name(text);
            (void)quorvel::parse_message_ids(text);
            // Runs the whole text through each transfer encoding in turn, then converts the
            // decoded bytes from one fixed charset.
            for (std::string_view encoding : {"quoted-printable", "base64", "8bit"})
                (void)quorvel::charset_to_utf8(quorvel::decode_transfer(text, encoding), "iso-8859-1");
        },
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both data[0] and size - 1 below need at least one byte.
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // With seven readers, byte 9 gives index 2, the robots.txt reader; a one-byte input hands its
    // reader an empty text.
    readers()[data[0] % readers().size()](text);
    return 0;
}
