/*
 * Builds, recognises and takes apart snapshot references by the fixed positions of their parts.
 * Parsing and building both pass the address through `live_address`, so neither yields one
 * reference nested in another.
 */
#include "store/snapshot_refs.h"

#include <cstddef>

#include "foundation/byte_coding.h"
#include "foundation/sha256.h"
#include "foundation/text.h"

namespace quorvel {

namespace {

constexpr std::string_view kScheme = "snap:";
constexpr std::size_t kIdSize = 32;
// 5 + 32 + 1 = 38, so the slash is at index 37 and a reference has at least 39 bytes.
constexpr std::size_t kPrefixSize = kScheme.size() + kIdSize + 1;

std::string_view id_of(std::string_view reference)
{
    return reference.substr(kScheme.size(), kIdSize);
}

}  // namespace

bool is_snapshot_id(std::string_view text)
{
    return text.size() == kIdSize && is_lower_hex(text);
}

bool is_snapshot_ref(std::string_view address)
{
    // The size is tested first because the index and the `substr` in `id_of` rely on it.
    return address.size() > kPrefixSize && address.starts_with(kScheme) && address[kPrefixSize - 1] == '/' &&
           is_snapshot_id(id_of(address));
}

std::string live_address(std::string_view address)
{
    while (is_snapshot_ref(address))
        address.remove_prefix(kPrefixSize);
    return std::string(address);
}

std::optional<SnapshotRef> parse_snapshot_ref(std::string_view address)
{
    if (!is_snapshot_ref(address))
        return std::nullopt;
    return SnapshotRef{std::string(id_of(address)), live_address(address)};
}

std::string snapshot_ref_string(std::string_view id, std::string_view address)
{
    return concat({kScheme, id, "/", live_address(address)});
}

std::string snapshot_id_for(std::string_view address, std::string_view content)
{
    // Without a separator, "ab" with "c" and "a" with "bc" would hash alike. The explicit length
    // is needed, as the literal alone would make an empty view.
    constexpr std::string_view kZeroByte("\0", 1);
    return sha256_hex(join({"quorvel-snapshot 1", address, content}, kZeroByte)).substr(0, kIdSize);
}

}  // namespace quorvel
