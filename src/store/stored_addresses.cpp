/*
 * Builds the addresses of stored documents, their originals and their revisions, and takes the
 * keys out again. The parsers rest on `key_after`, and the yes-or-no tests only ask whether a
 * parser found something. Parsing copies no text: the views returned point into the caller's text,
 * which must outlive them.
 */
#include "store/stored_addresses.h"

#include "foundation/text.h"
#include "store/store_keys.h"

namespace quorvel {
namespace {

constexpr std::string_view kDocumentScheme = "db:";
constexpr std::string_view kOriginalScheme = "db-original:";
constexpr std::string_view kRevisionScheme = "db-revision:";
constexpr std::string_view kRevisionMark = "@";

constexpr std::size_t kDigits = 64;
// 4 + 64 = 68 bytes for a document key; likewise 7 + 64 = 71 for a revision.
constexpr std::size_t kKeyLength = kDocKeyPrefix.size() + kDigits;
constexpr std::size_t kRevisionLength = kContentIdPrefix.size() + kDigits;

std::optional<std::string_view> key_after(std::string_view address, std::string_view scheme)
{
    if (consume_prefix(address, scheme) && address.size() == kKeyLength && address.starts_with(kDocKeyPrefix))
        return address;
    return std::nullopt;
}

}  // namespace

std::string stored_document_address(std::string_view key)
{
    return concat({kDocumentScheme, key});
}

std::string stored_original_address(std::string_view key)
{
    return concat({kOriginalScheme, key});
}

std::string stored_revision_address(RevisionRef ref)
{
    return concat({kRevisionScheme, ref.key, kRevisionMark, ref.revision});
}

std::optional<std::string_view> stored_document_key(std::string_view address)
{
    return key_after(address, kDocumentScheme);
}

std::optional<std::string_view> stored_original_key(std::string_view address)
{
    return key_after(address, kOriginalScheme);
}

std::optional<RevisionRef> parse_revision_address(std::string_view address)
{
    constexpr std::size_t kKeyEnd = kRevisionScheme.size() + kKeyLength;
    // `substr` clamps to a short text, and a key is found only if all 12 + 68 = 80 bytes are
    // there. This check has to come first, as it keeps `substr(kKeyEnd)` below from throwing on a
    // shorter address.
    const auto key = key_after(address.substr(0, kKeyEnd), kRevisionScheme);
    if (!key)
        return std::nullopt;
    const auto revision = strip_prefix(address.substr(kKeyEnd), kRevisionMark);
    // The exact size also rules out trailing text: a whole address has 80 + 1 + 71 = 152 bytes.
    if (!revision || revision->size() != kRevisionLength || !revision->starts_with(kContentIdPrefix))
        return std::nullopt;
    return RevisionRef{.key = *key, .revision = *revision};
}

bool is_stored_document_address(std::string_view address)
{
    return stored_document_key(address).has_value();
}

bool is_stored_original_address(std::string_view address)
{
    return stored_original_key(address).has_value();
}

bool is_stored_revision_address(std::string_view address)
{
    return parse_revision_address(address).has_value();
}

}  // namespace quorvel
