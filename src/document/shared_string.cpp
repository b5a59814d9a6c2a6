/*
 * Keeps a string in one word, which holds a short text itself or else the address of a counted
 * block that copies share. An empty text leaves the word as it is by default and takes no heap.
 */
#include "document/shared_string.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace quorvel {

SharedString::SharedString(std::string_view text)
{
    if (text.empty())
        return;
    if (text.size() <= kMostInWord) {
        // The length goes above the flag in the low byte and the text in the bytes after it, which
        // relies on the low byte coming first in memory.
        std::uintptr_t word = (text.size() << 1) | kInWord;
        std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
        word_ = word;
        return;
    }
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("an attribute of four gigabytes or more");
    void* const room = ::operator new(sizeof(Block) + text.size());
    Block* const made = new (room) Block;
    made->size = static_cast<std::uint32_t>(text.size());
    std::memcpy(made->bytes(), text.data(), text.size());
    word_ = reinterpret_cast<std::uintptr_t>(made);
}

// Only the owner that brings the count from 1 to 0 frees the block; the text lies in the same
// allocation, so one delete frees both.
void SharedString::release(std::uintptr_t address) noexcept
{
    Block* const block = reinterpret_cast<Block*>(address);
    if (block->owners.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    block->~Block();
    ::operator delete(block);
}

std::size_t SharedString::allocated_bytes() const
{
    const Block* held = block();
    return held ? sizeof(Block) + held->size : 0;
}

SharedString& SharedString::operator+=(std::string_view more)
{
    if (!more.empty()) {
        // Made afresh, as copies may share the block; `more` may lie within this string.
        std::string joined(view());
        joined += more;
        *this = SharedString(joined);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& out, const SharedString& text)
{
    return out << text.view();
}

}  // namespace quorvel
