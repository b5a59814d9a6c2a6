#pragma once

#include <cstddef>
#include <string>

// Secrets are overwritten before their memory is given back, in a way that the optimiser may not drop
// because the memory is about to die.

namespace quorvel {

/// Writes zeros over `size` bytes.
void wipe_bytes(void* data, std::size_t size);

/// Writes zeros over every byte of the text; its length stays.
void wipe_bytes(std::string& text);

/// Writes zeros over the text and then empties it, keeping its storage.
void wipe_text(std::string& text);

/// Holds a secret text and wipes it when it goes out of scope, on every path.
class WipedOnExit {
public:
    explicit WipedOnExit(std::string& text) : text_(text) {}
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;
    ~WipedOnExit() { wipe_text(text_); }

private:
    std::string& text_;
};

}  // namespace quorvel
