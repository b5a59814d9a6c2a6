// Reads any bytes as what a language server sends, cut into portions by the first byte, or, when that byte
// is odd, as a tags file whose definitions are then looked for in its own text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code/lsp_framing.h"
#include "code/lsp_messages.h"
#include "code/lsp_semantic_tokens.h"
#include "code/tag_file.h"
#include "foundation/json.h"

namespace {

void read_server_stream(std::string_view bytes, std::size_t portion)
{
    quorvel::lsp::Reader reader;
    for (std::size_t at = 0; at < bytes.size() && !reader.broken(); at += portion) {
        reader.feed(bytes.substr(at, portion));
        while (const std::optional<std::string> text = reader.next()) {
            const quorvel::lsp::Message message = quorvel::lsp::parse_message(*text);
            (void)message.error();
            const quorvel::Json* result = quorvel::json_get(message.json, "result");
            (void)quorvel::lsp::parse_locations(result);
            (void)quorvel::lsp::semantic_legend(result);
            (void)quorvel::lsp::parse_semantic_tokens(result);
        }
    }
}

void read_tags(std::string_view tags)
{
    for (std::string_view name : {"main", "x", ""})
        for (const quorvel::TagDef& def : quorvel::find_tags(tags, name))
            (void)quorvel::tag_line(def, tags);
    (void)quorvel::identifier_at(tags, tags.size() / 2, "cpp");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1)
        read_tags(bytes);
    else
        read_server_stream(bytes, std::max<std::size_t>(1, data[0] / 2));
    return 0;
}
