/*
 * Derives a service's colour from the CRC-32 of its key, so that a key has the same colour on
 * every run and nothing need be stored, while an empty key gets a grey of its own.
 */
#include "services/common/service_bar.h"

#include <iterator>

#include "foundation/checksums.h"

namespace quorvel {

std::uint32_t service_color_for(std::string_view key)
{
    constexpr std::uint32_t kNameless = 0x5F6B7A;
    constexpr std::uint32_t kPalette[] = {0xB5403A, 0xB45F1B, 0x8F7412, 0x5C8023, 0x2C8049, 0x17807A,
                                          0x1F77A3, 0x3A62BF, 0x6354C0, 0x8B48AE, 0xAD3F8C, 0xB53C62};
    // The remainder depends on the palette's length, so adding, removing or reordering entries
    // recolours existing services.
    return key.empty() ? kNameless : kPalette[crc32(key) % std::size(kPalette)];
}

}  // namespace quorvel
