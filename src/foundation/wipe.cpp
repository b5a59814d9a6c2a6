#include "foundation/wipe.h"

#include <cstring>

namespace quorvel {
namespace {

// Called through a volatile pointer, the store cannot be proved dead and so is never left out.
void* (*const volatile kFill)(void*, int, std::size_t) = std::memset;

}  // namespace

void wipe_bytes(void* data, std::size_t size)
{
    if (size != 0)
        kFill(data, 0, size);
}

void wipe_bytes(std::string& text)
{
    wipe_bytes(text.data(), text.size());
}

void wipe_text(std::string& text)
{
    wipe_bytes(text);
    text.clear();
}

}  // namespace quorvel
