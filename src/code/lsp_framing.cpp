/*
 * Puts a length header before outgoing messages and cuts incoming bytes back into messages. Bytes
 * go in through `feed`, after which `next` is called until it returns none, since one portion may
 * complete several messages. Both share the buffer and the offset up to which it has been handed
 * out.
 */
#include "code/lsp_framing.h"

#include <utility>

#include "foundation/text.h"

namespace quorvel::lsp {
namespace {

constexpr std::string_view kLengthField = "Content-Length:";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

std::optional<std::size_t> content_length(std::string_view header)
{
    for (std::string_view field : split_lines(header))
        if (consume_prefix_ci(field, kLengthField))
            return parse_digits<std::size_t>(trimmed(field));
    return std::nullopt;
}

}  // namespace

std::string frame(std::string_view message)
{
    return concat({kLengthField, " ", std::to_string(message.size()), kHeaderEnd, message});
}

void Reader::feed(std::string_view bytes)
{
    // Bytes already handed out are dropped here, once per portion, so that `next` need not shift
    // the buffer.
    if (!broken_)
        buffer_.erase(0, std::exchange(consumed_, 0)).append(bytes);
}

std::optional<std::string> Reader::next()
{
    const std::string_view unread = std::string_view(buffer_).substr(consumed_);
    const std::size_t header_size = unread.substr(0, kMaxHeaderSize).find(kHeaderEnd);
    if (header_size == std::string_view::npos)
        return unread.size() < kMaxHeaderSize ? std::nullopt : give_up();

    const std::optional<std::size_t> length = content_length(unread.substr(0, header_size));
    if (!length || *length > kMaxMessageSize)
        return give_up();

    const std::size_t start = header_size + kHeaderEnd.size();
    // The offset has not moved yet, so a later call reads the same header again.
    if (unread.size() - start < *length)
        return std::nullopt;
    consumed_ += start + *length;
    return std::string(unread.substr(start, *length));
}

std::nullopt_t Reader::give_up()
{
    *this = {};
    broken_ = true;
    return std::nullopt;
}

}  // namespace quorvel::lsp
