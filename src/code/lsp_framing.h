#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/numbers.h"

// On a server's streams each message follows a header that gives its "Content-Length".

namespace quorvel::lsp {

inline constexpr std::size_t kMaxHeaderSize = 8 * kKibibyte;
inline constexpr std::size_t kMaxMessageSize = 64 * kMebibyte;

/// A message with its header.
std::string frame(std::string_view message);

/// Cuts messages from a stream whose bytes arrive in portions of any size.
class Reader {
public:
    void feed(std::string_view bytes);

    /// The next message, once all of it has arrived.
    std::optional<std::string> next();

    /// A header gave no length or broke a limit. Nothing tells where the next one starts, so no further
    /// message will come.
    bool broken() const { return broken_; }

private:
    std::nullopt_t give_up();

    std::string buffer_;
    std::size_t consumed_ = 0;
    bool broken_ = false;
};

}  // namespace quorvel::lsp
