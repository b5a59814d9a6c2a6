/*
 * Turns a picture file into BMP bytes and leaves them with SDL, which fetches them through a
 * callback whenever another program pastes. The bytes therefore outlive the call on the heap,
 * until the release callback deletes them. Decoding comes first, then encoding, then the offer,
 * and the first step to fail supplies the message.
 */
#include "typeset/images/image_clipboard.h"

#include <memory>
#include <optional>
#include <utility>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_init.h>

#include "foundation/files.h"
#include "typeset/images/bmp_encoding.h"
#include "typeset/images/image_decoding.h"

namespace quorvel {
namespace {

const void* provide_bmp(void* offer, const char* mime_type, std::size_t* size)
{
    // SDL passes a null type when the clipboard is being cleared, and then there is nothing to
    // hand out.
    const auto& bmp = *static_cast<const std::string*>(offer);
    *size = mime_type ? bmp.size() : 0;
    return mime_type ? bmp.data() : nullptr;
}

void release_bmp(void* offer)
{
    delete static_cast<std::string*>(offer);
}

std::string offer_bmp(std::string bmp)
{
    auto offer = std::make_unique<std::string>(std::move(bmp));
    // Once its video is up, SDL releases the offer itself, even one that the system refuses.
    std::string* const data = SDL_WasInit(SDL_INIT_VIDEO) ? offer.release() : offer.get();
    const char* mime_types[] = {"image/bmp"};
    if (SDL_SetClipboardData(provide_bmp, release_bmp, data, mime_types, std::size(mime_types)))
        return {};
    // Copied before the clear, which is itself an SDL call and may replace the error text.
    std::string error = SDL_GetError();
    SDL_ClearClipboardData();
    return error;
}

}  // namespace

std::string copy_image_file_to_clipboard(const std::string& path)
{
    if (!file_exists(path))
        return "Image is unavailable";
    const DecodedImage picture = load_rgba(path);
    if (!picture)
        return "Cannot decode image for the clipboard";
    std::optional<std::string> bmp = encode_bmp(picture.view());
    return bmp ? offer_bmp(std::move(*bmp)) : SDL_GetError();
}

}  // namespace quorvel
