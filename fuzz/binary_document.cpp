// Decodes any bytes as an encoded document. What decodes must encode to bytes that decode again to a
// document that encodes the same.

#include "store/binary_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<quorvel::Document> doc = quorvel::decode_document(bytes);
    if (!doc)
        return 0;
    const std::string encoded = quorvel::encode_document(*doc);
    const std::optional<quorvel::Document> again = quorvel::decode_document(encoded);
    if (!again || quorvel::encode_document(*again) != encoded)
        std::abort();
    return 0;
}
