#include "foundation/http_framing.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

using Mode = HttpResponseFraming::Mode;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSectionEnd = "\r\n\r\n";
constexpr std::size_t kMaxChunkSizeLine = 1024;

constexpr int kFirstFinalStatus = 200;
constexpr int kNoContent = 204;
constexpr int kNotModified = 304;

std::optional<int> status_code(std::string_view head)
{
    take_until(head, ' ');
    int status = 0;
    if (std::from_chars(head.data(), head.data() + head.size(), status).ec != std::errc{})
        return std::nullopt;
    return status;
}

/// The value of the first header with that name; empty when there is none.
std::string_view header_in(std::string_view head, std::string_view name)
{
    while (const auto rest = split_once(head, kLineEnd)) {
        head = rest->after;
        const auto header = split_once(head.substr(0, head.find(kLineEnd)), ':');
        if (header && equals_ci(trimmed(header->before), name))
            return trimmed(header->after);
    }
    return {};
}

/// How a body's end is told.
struct BodyFraming {
    Mode mode = Mode::UntilClose;
    std::size_t length = 0;
};

/// Absent when the head is malformed.
std::optional<BodyFraming> body_framing(std::string_view head)
{
    const auto status = status_code(head);
    if (!status)
        return std::nullopt;
    if (*status == kNoContent || *status == kNotModified)
        return BodyFraming{Mode::KnownLength};
    if (*status < kFirstFinalStatus)
        return BodyFraming{Mode::UntilClose};
    if (contains_ci(header_in(head, "transfer-encoding"), "chunked"))
        return BodyFraming{Mode::Chunked};

    const std::string_view declared = header_in(head, "content-length");
    if (declared.empty())
        return BodyFraming{Mode::UntilClose};
    if (const auto length = parse_digits<std::uint32_t>(declared))
        return BodyFraming{Mode::KnownLength, *length};
    return std::nullopt;
}

void read_head(HttpResponseFraming& framing, std::string_view received)
{
    const auto sections = split_once(received, kSectionEnd);
    if (!sections)
        return;
    const std::string_view head = sections->before;
    framing.head_size = head.size() + kSectionEnd.size();

    const auto body = body_framing(head);
    if (!body) {
        framing.error = true;
        return;
    }
    framing.mode = body->mode;
    framing.content_length = body->length;
    if (body->mode == Mode::Chunked)
        framing.chunk_pos = framing.head_size;
    framing.body_delimited = body->mode != Mode::UntilClose;
    framing.keep_alive = framing.body_delimited && head.starts_with("HTTP/1.1 ") &&
                         !contains_ci(header_in(head, "connection"), "close");
}

void complete_at(HttpResponseFraming& framing, std::size_t end)
{
    framing.total_size = end;
    framing.complete = true;
}

void read_chunks(HttpResponseFraming& framing, std::string_view received)
{
    while (framing.chunk_pos < received.size()) {
        const std::string_view unread = received.substr(framing.chunk_pos);
        const auto line = split_once(unread, kLineEnd);
        if (!line) {
            framing.error = unread.size() > kMaxChunkSizeLine;
            return;
        }
        const auto size = parse_digits<std::int32_t>(trimmed(before_any(line->before, ";")), 16);
        if (!size) {
            framing.error = true;
            return;
        }

        const std::size_t line_end = framing.chunk_pos + line->before.size();
        if (*size == 0) {
            // With or without trailers, the first empty line after the last chunk ends the response.
            if (const std::size_t end = received.find(kSectionEnd, line_end); end != std::string_view::npos)
                complete_at(framing, end + kSectionEnd.size());
            return;
        }
        framing.chunk_pos = line_end + kLineEnd.size() + static_cast<std::size_t>(*size) + kLineEnd.size();
    }
}

}  // namespace

bool HttpResponseFraming::update(std::string_view received)
{
    if (complete || error)
        return complete;
    if (mode == Mode::Head)
        read_head(*this, received);

    if (mode == Mode::Chunked)
        read_chunks(*this, received);
    else if (mode == Mode::KnownLength && received.size() >= head_size + content_length)
        complete_at(*this, head_size + content_length);
    return complete;
}

}  // namespace quorvel
