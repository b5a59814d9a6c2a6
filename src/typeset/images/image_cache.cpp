/*
 * Pictures live in `entries_` under text keys, a full-size picture and each of its thumbnail sizes
 * apart, and a use answers from its entry where that still holds. Otherwise it takes in a read
 * that has answered, asks for a remote file that is not on disk, or starts work on a thread apart.
 * `await` gives that work the window's wait and then parks it in `reads_`, for `poll` or the next
 * use to collect. Answers are turned into entries and textures by `take_in` on the calling thread;
 * the threads apart handle files and pixels alone. `trim` drops textures but leaves sizes, so
 * layouts go on measuring pictures that must be decoded again to be drawn.
 */
#include "typeset/images/image_cache.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <tuple>
#include <utility>

#include <SDL3/SDL_render.h>

#include "foundation/files.h"
#include "foundation/threads.h"
#include "typeset/images/image_clipboard.h"
#include "typeset/images/image_decoding.h"
#include "typeset/images/remote_images.h"
#include "typeset/images/thumbnails.h"

namespace quorvel {
namespace {

// Both are answered by address for sources that have no entry of their own, so they must outlive
// every call.
const Image kPending{.pending = true};
const Image kNoCache{.error = "no cache directory to download into"};

// Widened before multiplying: 30000 by 30000 at four channels is 3.6 billion bytes, past a signed
// 32-bit int. A failed picture is 0 by 0 and counts for nothing.
std::uint64_t byte_size(const Image& image)
{
    return static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * kRgbaChannels;
}

/// The value stored under a key, or null.
template <typename Map, typename Key>
auto* find_in(Map& map, const Key& key)
{
    // The pointer is to const when the map is, so const methods and the others share this one
    // look-up.
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

/// Adds to `path` that of `src` in `dir`, as the file system's `/` joins them: a layout of a paragraph of
/// many pictures asks for the key of each, and where the separator is a slash the two are joined as they
/// stand.
void append_joined_path(std::string& path, std::string_view dir, std::string_view src)
{
    if constexpr (std::filesystem::path::preferred_separator == '/') {
        // An absolute source replaces the directory: "/book" with "a.png" gives "/book/a.png", but
        // with "/tmp/a.png" gives "/tmp/a.png".
        if (src.starts_with('/')) {
            path += src;
            return;
        }
        path.reserve(path.size() + dir.size() + 1 + src.size());
        path += dir;
        if (!dir.ends_with('/'))
            path += '/';
        path += src;
    } else {
        path += (std::filesystem::path(dir) / src).string();
    }
}

// Runs on a thread apart. A missing file and a directory are answered before the decoder sees
// them, so that only a file that fails to decode is written to the error log.
DecodedImage decode_and_report(const std::string& path)
{
    if (!path_exists(path))
        return {.error = "file not found"};
    if (directory_exists(path))
        return {.error = "is a directory"};
    DecodedImage decoded = load_rgba(path);
    if (!decoded)
        std::cerr << "image load failed: " << path << " (" << decoded.reason << ")\n";
    return decoded;
}

/// Keeps a thumbnail made now in its file, by work that the end of the program waits for: the BMP is
/// written through SDL, which ends with the program, so the read apart that made the thumbnail, which may
/// outlive the program, never writes it.
void keep_thumb_file(std::string path, RgbaBitmap pixels)
{
    // The path is empty when the thumbnail was read from its own file, and the pixels are empty
    // when none could be made; neither leaves anything to write.
    if (path.empty() || pixels.bytes.empty())
        return;
    // Shared, so that a copy of the job copies a pointer rather than the pixels.
    auto thumb = std::make_shared<const RgbaBitmap>(std::move(pixels));
    run_apart_or_here([path = std::move(path), thumb] { save_thumb(path, thumb->view()); },
                      ThreadShare::Leftover);
}

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::uint64_t texture_budget)
    : renderer_(renderer), texture_budget_(texture_budget)
{
}

// Entries already read stay under the paths joined with the old directory; the same relative
// source now leads to another key.
void ImageCache::set_base_dir(std::string dir)
{
    base_dir_ = std::move(dir);
}

// A local picture's key is its path, while a remote one is keyed by its address and read from
// elsewhere. This is why `load` takes a key and a path.
std::string ImageCache::resolve(std::string_view src, std::string_view base) const
{
    return is_remote_image(src) ? remote_image_path(src) : entry_key(src, base);
}

const Image* ImageCache::get(std::string_view src, std::string_view base)
{
    // The usual case, answered without making a string for the key. A trimmed picture or one
    // marked for a retry goes on to be read.
    if (Entry* known = settled_entry(src, base); known && !known->reload_due())
        return touch(*known);
    const std::string key = entry_key(src, base);
    if (const Image* reading = awaited(key))
        return reading;
    // Looked up again because `awaited` may just have taken in the answer that fills this entry.
    if (Entry* known = find_in(entries_, key); known && !known->reload_due())
        return touch(*known);
    if (const Image* placeholder = remote_placeholder(src, Demand::FullSize))
        return placeholder;

    Entry& entry = entries_[key];
    load(entry, key, resolve(src, base));
    // By now the entry is filled, failed, pending or put off; its image answers for each, and only
    // one with a texture counts as used.
    return touch(entry);
}

const Image* ImageCache::measure(std::string_view src, std::string_view base)
{
    if (const Image* known = measured(src, base))
        return known;
    const std::string key = entry_key(src, base);
    if (const Image* reading = awaited(key))
        return reading;
    // A failure is answered as `get` answers it, without looking for the file on every layout.
    if (const Entry* known = find_in(entries_, key); known && (known->image.ok || !known->reload_due()))
        return &known->image;
    // A remote address has no header to read before its file is fetched, so `get` asks for the
    // fetch, or decodes the file once it is there.
    if (is_remote_image(src))
        return get(src, base);
    // Once the program has been asked to end, its last layouts take the picture for one still awaited
    // rather than start a read for each of a long run of them.
    if (Entry& entry = entries_[key]; put_off(entry))
        return &entry.image;
    // A picture that the layout places out of sight need not be decoded until it is drawn: its header
    // tells its size, and it waits as a trimmed one does.
    await(key, PictureRead::Kind::Size, WorkApart<PictureRead>([key] {
              return PictureRead{.kind = PictureRead::Kind::Size,
                                 .path = key,
                                 .picture_key = key,
                                 .size = read_picture_size(key)};
          }));
    // The entry exists whether the answer came in time or the read was parked. If the header told
    // no size, a full decode has already been started for it.
    return &entries_[key].image;
}

const Image* ImageCache::measured(std::string_view src, std::string_view base)
{
    // A trimmed picture is due for a reload, yet its size still holds, so `ok` is enough. A
    // failure answers too, unless it is marked for a retry.
    const Entry* known = settled_entry(src, base);
    return known && (known->image.ok || !known->reload_due()) ? &known->image : nullptr;
}

void ImageCache::read_headers(std::span<const std::string> sources, std::string_view base)
{
    if (stop_asked_ && stop_asked_())
        return;
    std::vector<std::string> keys;
    for (const std::string& src : sources) {
        if (src.empty() || is_remote_image(src))
            continue;
        std::string key = entry_key(src, base);
        if (!entries_.contains(key) && !reads_.contains(key))
            keys.push_back(std::move(key));
    }
    // A single picture gains nothing here over the read that `measure` starts for it.
    if (keys.size() < 2)
        return;
    // The keys are captured by copy, since the work may run on after this call has given up
    // waiting.
    WorkApart<std::vector<PictureRead>> read([keys] {
        std::vector<PictureRead> answers;
        for (const std::string& key : keys) {
            PictureRead& answer = answers.emplace_back(
                PictureRead{.kind = PictureRead::Kind::Size, .path = key, .picture_key = key});
            answer.size = read_picture_size(key);
            // The file is looked for only when its header gave no size, to tell a missing file
            // from one that needs the decoder.
            answer.missing = !answer.size && !path_exists(key);
        }
        return answers;
    });
    // One that is out of time goes on by itself, its answer with it, and the pictures are read one by one.
    if (!window_wait().wait(read))
        return;
    for (PictureRead& answer : read.take()) {
        // A file whose header does not tell its size plainly is decoded as `measure` would have it.
        if (answer.size || answer.missing) {
            // Copied out first: `take_in` gets the key by reference, and the path inside the
            // answer is moved from in the same call.
            const std::string key = answer.path;
            take_in(key, std::move(answer), Arrival::InTime);
        }
    }
}

bool ImageCache::has_read(std::string_view src, std::string_view base) const
{
    // The view lies in shared room, so both look-ups are done before anything else asks for a key.
    const std::string_view key = key_in_place(src, base);
    return entries_.contains(key) || (!reads_.empty() && reads_.contains(key));
}

const Image* ImageCache::thumb(std::string_view src, std::string_view base, int size)
{
    const std::string key = entry_key(src, base);
    const int bucket = thumb_bucket(size);
    const std::string own_key = thumb_key(key, bucket);
    Entry* entry = find_in(entries_, own_key);
    // The thumbnail's own texture is preferred, even when the full picture has one too.
    if (entry && entry->texture)
        return touch(*entry);

    Entry* const full_entry = find_in(entries_, key);
    // A full picture that still has its texture stands in until the thumbnail is ready. It is
    // touched so that `trim` does not take it while it is drawn.
    const Image* const full = full_entry && full_entry->texture ? touch(*full_entry) : nullptr;
    if (const Image* reading = awaited(own_key))
        return full ? full : reading;
    // Looked up again, as `awaited` may have created or filled it by taking in an answer.
    entry = find_in(entries_, own_key);
    if (!entry || entry->reload_due()) {
        if (const Image* placeholder = remote_placeholder(src, Demand::Preview))
            return full ? full : placeholder;
        entry = &entries_[own_key];
        // Given the key of the full picture and not `own_key`: the thumbnail's key is made again
        // from it and the bucket, and other sizes are retried through it.
        load_thumb(*entry, key, resolve(src, base), bucket);
    }
    // A thumbnail that failed or is still being read gives way to the full picture, where that can
    // be drawn.
    return full && !entry->texture ? full : touch(*entry);
}

Image ImageCache::thumb_info(std::string_view src, std::string_view base, int size) const
{
    const std::string key = entry_key(src, base);
    const int bucket = thumb_bucket(size);
    const Entry* const entry = find_in(entries_, thumb_key(key, bucket));
    // A known size comes first, from the thumbnail or worked out from the full picture, even a
    // trimmed one. Only then does the thumbnail's own pending or failed state answer, and last a
    // failed fetch.
    if (entry && entry->image.ok)
        return entry->image;
    if (const Entry* full = find_in(entries_, key); full && full->image.ok) {
        const auto [width, height] = thumb_size({full->image.width, full->image.height}, bucket);
        return {.width = width, .height = height, .ok = true};
    }
    if (entry)
        return entry->image;
    const Image* const failure = find_in(remote_failures_, src);
    return failure ? *failure : kPending;
}

std::optional<std::uint64_t> ImageCache::shown(std::string_view src, std::string_view base, int thumb)
{
    if (thumb > 0) {
        // A thumbnail without a texture of its own may be drawn from the full picture, or read first.
        Entry* entry = find_in(entries_, thumb_key(entry_key(src, base), thumb_bucket(thumb)));
        // Even where `thumb` would draw the full picture instead, nothing is answered, as that
        // choice may change once the thumbnail has been read.
        if (!entry || !entry->texture)
            return std::nullopt;
        touch(*entry);
        return entry->made;
    }
    Entry* known = settled_entry(src, base);
    // Nothing is answered for a picture never read, one whose read is still out, and one that its
    // next use would read again.
    if (!known || known->reload_due())
        return std::nullopt;
    const Image* image = touch(*known);
    // A picture trimmed or merely measured was turned away above, so what has no texture here is a
    // failure, drawn as the placeholder.
    return image->ok && image->texture ? known->made : 0;
}

SDL_Texture* ImageCache::stretched(SDL_Texture* texture, int width, int height)
{
    // The pictures that the view's edges or a band painted again cut, a frame at a time.
    constexpr std::size_t kKept = 8;
    // Matched by the texture's address, which holds only while `forget_stretches` is called for
    // each texture that goes.
    const auto kept = std::ranges::find_if(stretches_, [&](const Stretch& stretch) {
        return stretch.from == texture && stretch.width == width && stretch.height == height;
    });
    if (kept != stretches_.end()) {
        // Moves the hit to the end as the latest used: of A, B, C a hit on B leaves A, C, B, and A
        // is the next to be dropped.
        std::rotate(kept, kept + 1, stretches_.end());
        return stretches_.back().texture.get();
    }
    if (!texture || width < 1 || height < 1)
        return nullptr;
    TextureHandle copy(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!copy)
        return nullptr;
    // The render target and the source's blend mode belong to the caller's drawing, so both are
    // kept here and put back below, even when a step fails.
    SDL_Texture* const target = SDL_GetRenderTarget(renderer_);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &blend);
    // Stretched without blending, alpha and all, and blended where it is drawn, as the renderer's own
    // stretch of a blended picture does.
    const bool made = SDL_SetRenderTarget(renderer_, copy.get()) &&
                      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE) &&
                      SDL_RenderTexture(renderer_, texture, nullptr, nullptr);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetRenderTarget(renderer_, target);
    if (!made)
        return nullptr;
    // The blending left out of the stretch happens once, when the copy is drawn. Nearest scaling
    // keeps the texels as they are where the copy is drawn at its own size.
    SDL_SetTextureBlendMode(copy.get(), blend);
    SDL_SetTextureScaleMode(copy.get(), SDL_SCALEMODE_NEAREST);
    if (stretches_.size() == kKept)
        stretches_.erase(stretches_.begin());
    stretches_.push_back({texture, width, height, std::move(copy)});
    return stretches_.back().texture.get();
}

void ImageCache::forget_stretches(const SDL_Texture* texture)
{
    // Must run before the texture is destroyed or replaced: a later texture at the same address
    // would otherwise be answered with the old picture's stretch.
    std::erase_if(stretches_, [&](const Stretch& stretch) { return stretch.from == texture; });
}

bool ImageCache::poll()
{
    for (auto read = reads_.begin(); read != reads_.end();) {
        if (!read->second.work.ready()) {
            ++read;
            continue;
        }
        // The key is copied and the read erased before `take_in`, which may start a full decode
        // and park it under the same key.
        const std::string key = read->first;
        PictureRead answer = read->second.work.take();
        read = reads_.erase(read);
        take_in(key, std::move(answer), Arrival::Late);
    }
    return std::exchange(changed_, false);
}

void ImageCache::trim()
{
    // The mark moves on even when nothing is over budget. If the clock stood at 40 at the last
    // trim, a texture last used at 38 may go and one used at 41 stays, so the total may remain
    // over the budget.
    const std::uint64_t last_frame_began = std::exchange(used_before_last_trim_, use_clock_);
    if (texture_total_ <= texture_budget_)
        return;
    std::vector<Entry*> live;
    for (auto& [key, entry] : entries_)
        if (entry.texture && entry.last_use <= last_frame_began)
            live.push_back(&entry);
    std::ranges::sort(live, {}, &Entry::last_use);

    for (Entry* entry : live) {
        if (texture_total_ <= texture_budget_)
            break;
        texture_total_ -= byte_size(entry->image);
        forget_stretches(entry->texture.get());
        entry->texture.reset();
        // The image stays `ok` with its width and height: `measure` goes on answering, while
        // `reload_due` makes the next drawing decode it.
        entry->image.texture = nullptr;
        // Without this, `texture_bytes` would still charge the owners for a texture that is gone.
        entry->owners.clear();
    }
}

void ImageCache::clear()
{
    // A read still out goes on by itself, and its answer with it.
    reads_.clear();
    stretches_.clear();
    entries_.clear();
    // The count belongs to the entries just dropped; left as it was, `awaits_any` would go on
    // answering true.
    held_back_ = 0;
    // `textures_made_` is not reset along with this, so that a number `shown` gave before is not
    // given to another picture.
    texture_total_ = 0;
    ++sizes_changed_;
}

void ImageCache::retry_failed_loads()
{
    // A mark already set is kept. Nothing is read here, and the old failure stays in the entry
    // until its next use.
    for (auto& [key, entry] : entries_)
        entry.retry = entry.retry || entry.failed();
    // What is read again may answer otherwise.
    ++sizes_changed_;
}

void ImageCache::set_stop_asked(std::function<bool()> asked)
{
    stop_asked_ = std::move(asked);
}

void ImageCache::set_owner(std::uint32_t id, std::uint64_t stamp)
{
    owner_id_ = id;
    owner_stamp_ = stamp;
}

std::uint64_t ImageCache::texture_bytes(std::uint32_t id, std::uint64_t stamp) const
{
    std::uint64_t total = 0;
    // An owner has one stamp for each picture, its latest: one used at stamp 7 and then at 8
    // counts for 8 alone. A picture used by two owners counts in full for each.
    for (const auto& [key, entry] : entries_)
        if (const std::uint64_t* latest = find_in(entry.owners, id); latest && *latest == stamp)
            total += byte_size(entry.image);
    return total;
}

std::vector<std::string> ImageCache::take_requests()
{
    // The sources stay in `requested_` until `remote_done`, so that drawing them meanwhile does
    // not queue them again.
    return std::exchange(requests_, {});
}

void ImageCache::remote_done(const std::string& src, bool ok, const std::string& error)
{
    forget_request(src);
    if (!ok) {
        // A success stores nothing: the next use finds the file on disk and reads it. A failure is
        // looked up before the disk is, so the source is not asked for again.
        remote_failures_[src].error = error.empty() ? "download failed" : error;
        ++sizes_changed_;
    }
}

bool ImageCache::discard_stale_preview(const std::string& src)
{
    // A use at full size takes the source out of `preview_requests_`, which protects it from being
    // withdrawn here.
    if (!preview_requests_.contains(src) || preview_demand_.contains(src))
        return false;
    forget_request(src);
    return true;
}

void ImageCache::reset_preview_demand()
{
    // Meant to come before a round of thumbnails is drawn: the set then gathers what that round
    // asks for, and `discard_stale_preview` can tell what it no longer wants.
    preview_demand_.clear();
}

std::string ImageCache::copy_to_clipboard(const std::string& src) const
{
    return copy_image_file_to_clipboard(resolve(src, {}));
}

std::string ImageCache::entry_key(std::string_view src, std::string_view base) const
{
    return std::string(key_in_place(src, base));
}

std::string_view ImageCache::key_in_place(std::string_view src, std::string_view base) const
{
    const std::string_view dir = base.empty() ? std::string_view(base_dir_) : base;
    // The view is then of the caller's own text and not of the shared room.
    if (dir.empty() || is_remote_image(src))
        return src;
    // This ends any view answered earlier, so a caller that needs the key for longer takes
    // `entry_key`, which copies it.
    key_room_.clear();
    append_joined_path(key_room_, dir, src);
    return key_room_;
}

ImageCache::Entry* ImageCache::settled_entry(std::string_view src, std::string_view base)
{
    const std::string_view key = key_in_place(src, base);
    // An entry with a read out is left to `awaited`, which can take the answer in.
    if (!reads_.empty() && reads_.contains(key))
        return nullptr;
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

const Image* ImageCache::remote_placeholder(std::string_view address, Demand demand)
{
    if (!is_remote_image(address))
        return nullptr;
    const std::string src(address);
    if (const Image* failure = find_in(remote_failures_, src))
        return failure;
    // Noted even when the source is already requested, as each round of thumbnails has to renew
    // its demand. A full-size use instead makes the request one that cannot be withdrawn as a
    // preview.
    if (demand == Demand::Preview)
        preview_demand_.insert(src);
    else
        preview_requests_.erase(src);
    if (requested_.contains(src))
        return &kPending;

    const std::string path = remote_image_path(src);
    if (path.empty())
        return &kNoCache;
    // The disk is asked last, so that a source awaited or failed costs no look at the file system
    // on each frame.
    if (path_exists(path))
        return nullptr;
    requests_.push_back(src);
    requested_.insert(src);
    if (demand == Demand::Preview)
        preview_requests_.insert(src);
    return &kPending;
}

void ImageCache::forget_request(const std::string& src)
{
    requested_.erase(src);
    preview_requests_.erase(src);
}

void ImageCache::retry_other_sizes(const std::string& key)
{
    // A failure is kept so that a missing file is not looked for on every frame, but a file that one
    // size has just been read from is there now.
    const auto mark = [](Entry* entry) {
        // Pending entries and trimmed ones are left alone: the first have an answer to come, and
        // the second are read again anyway.
        if (entry && entry->failed())
            entry->retry = true;
    };
    mark(find_in(entries_, key));
    for (const int bucket : kThumbBuckets)
        mark(find_in(entries_, thumb_key(key, bucket)));
}

bool ImageCache::put_off(Entry& entry)
{
    // With no function set, nothing is put off on this account.
    if (!stop_asked_ || !stop_asked_())
        return false;
    // Tried again at its next use, should the program go on after all.
    hold_back(entry);
    return true;
}

bool ImageCache::decode_waits(Entry& entry)
{
    // A decode parked one second ago makes others wait; one parked three seconds ago is past the
    // two-second limit and no longer counts.
    const auto overdue = std::chrono::steady_clock::now() - kDecodeOverdue;
    const bool decoding = std::ranges::any_of(reads_, [&](const auto& out) {
        const OutRead& read = out.second;
        // Reads of a size alone do not count, as they hold no picture's pixels. Nor does a decode
        // that has answered and only waits to be taken in.
        return read.kind != PictureRead::Kind::Size && read.began > overdue && !read.work.ready();
    });
    if (!decoding)
        return false;
    hold_back(entry);
    return true;
}

void ImageCache::hold_back(Entry& entry)
{
    entry.retry = true;
    // An entry may be put off on many frames in a row, but is counted once; `release` undoes that
    // one count.
    if (!entry.held_back) {
        entry.held_back = true;
        ++held_back_;
    }
    // Copied before the change so that `note_size` can compare. A trimmed picture, whose size is
    // known, adds no change.
    const Image before = entry.image;
    entry.image.pending = true;
    note_size(before, entry.image);
}

void ImageCache::release(Entry& entry)
{
    if (entry.held_back) {
        entry.held_back = false;
        --held_back_;
    }
}

void ImageCache::load(Entry& entry, const std::string& key, const std::string& path)
{
    if (put_off(entry) || decode_waits(entry))
        return;
    // Cleared before the read, so that a failure it brings is kept rather than tried again on
    // every frame.
    entry.retry = false;
    release(entry);
    // Path and key are captured by copy, for the work may outlast this call and even the entry.
    await(key, PictureRead::Kind::FullSize, WorkApart<PictureRead>([path, key] {
              return PictureRead{.kind = PictureRead::Kind::FullSize,
                                 .path = path,
                                 .picture_key = key,
                                 .decoded = decode_and_report(path)};
          }));
}

void ImageCache::load_thumb(Entry& entry, const std::string& key, const std::string& path, int bucket)
{
    // Reading the cached file is a decode too, though a short one.
    if (put_off(entry) || decode_waits(entry))
        return;
    entry.retry = false;
    release(entry);
    await(thumb_key(key, bucket), PictureRead::Kind::Thumb, WorkApart<PictureRead>([path, key, bucket] {
              PictureRead read{.kind = PictureRead::Kind::Thumb, .path = path, .picture_key = key};
              const std::string cache_path = thumb_cache_path(path, bucket);
              // The thumbnail kept on disk is tried first. Where it loads, `thumb_file` stays
              // empty and it is not written again; otherwise the thumbnail is made from the
              // picture and its path noted for saving.
              read.decoded = load_rgba(cache_path);
              if (read.decoded)
                  return read;
              read.thumb = thumb_pixels(path, bucket);
              read.thumb_file = cache_path;
              return read;
          }));
}

void ImageCache::await(const std::string& key, PictureRead::Kind kind, WorkApart<PictureRead> read)
{
    if (window_wait().wait(read)) {
        take_in(key, read.take(), Arrival::InTime);
        return;
    }
    // Only `pending` is set. A trimmed picture keeps `ok` and its size, so layouts do not shift
    // while it is decoded again.
    Image& image = entries_[key].image;
    const Image before = image;
    image.pending = true;
    note_size(before, image);
    // The time is taken after the wait, so the limit in `decode_waits` runs from when the read was
    // parked.
    reads_.insert_or_assign(key, OutRead{std::move(read), kind, std::chrono::steady_clock::now()});
}

const Image* ImageCache::awaited(const std::string& key)
{
    const auto read = reads_.find(key);
    if (read == reads_.end())
        return nullptr;
    if (read->second.work.ready()) {
        PictureRead answer = read->second.work.take();
        reads_.erase(read);
        take_in(key, std::move(answer), Arrival::Late);
    }
    // Asked anew, because a header that told no size has just led to a decode that may be out
    // under the same key.
    return reads_.contains(key) ? &entries_[key].image : nullptr;
}

void ImageCache::take_in(const std::string& key, PictureRead read, Arrival arrival)
{
    using Kind = PictureRead::Kind;
    Entry& entry = entries_[key];
    // What it is given now answers for it, as its next use would have.
    release(entry);
    const Image before = entry.image;
    const bool was_ok = entry.image.ok;
    switch (read.kind) {
    case Kind::Size:
        if (read.missing) {
            // The failure is kept, and answers later uses without looking for the file, until
            // something marks it for a retry.
            entry.retry = false;
            entry.image = {.error = "file not found"};
            break;
        }
        if (!read.size) {
            // The header does not tell it plainly: the decoder will.
            entry.image.pending = false;
            note_size(before, entry.image);
            // `load` settles the entry and counts its changes itself, so the common end below is
            // left out.
            load(entry, key, read.path);
            return;
        }
        entry.retry = false;
        // Known by size but without a texture, just as after a trim, so the first drawing decodes
        // it.
        entry.image = {.width = read.size->width, .height = read.size->height, .ok = true};
        retry_other_sizes(key);
        break;
    case Kind::FullSize: {
        const RgbaPixels pixels = read.decoded.writable();
        store(entry, make_texture_in_place(renderer_, pixels, TextureScaling::Smooth), pixels.view());
        // Set after `store`, which replaces the whole image and would wipe it.
        entry.image.error = read.decoded.error;
        // A picture whose size was already known is no news to a layout; if it comes late, the
        // last line still reports it.
        if (entry.image.ok && !was_ok) {
            changed_ = true;
            retry_other_sizes(key);
        }
        break;
    }
    case Kind::Thumb:
        store(entry, read.decoded ? read.decoded.view() : read.thumb.view());
        changed_ = true;
        if (entry.texture)
            retry_other_sizes(read.picture_key);
        // Moved away only now, since the texture above was made from a view of these pixels.
        keep_thumb_file(std::move(read.thumb_file), std::move(read.thumb));
        break;
    }
    note_size(before, entry.image);
    // An answer in time is used by the very call that asked; a late one, even a failure, must have
    // the views drawn again.
    changed_ = changed_ || arrival == Arrival::Late;
}

void ImageCache::store(Entry& entry, RgbaView pixels)
{
    store(entry, make_texture(renderer_, pixels, TextureScaling::Smooth), pixels);
}

void ImageCache::store(Entry& entry, TextureHandle texture, RgbaView pixels)
{
    // Done while the old texture still lives, as the next assignment destroys it.
    forget_stretches(entry.texture.get());
    entry.texture = std::move(texture);
    // Replacing the whole image also clears `pending` and any old error; without a texture the
    // entry is left as a failure.
    entry.image = entry.texture ? Image{entry.texture.get(), pixels.width, pixels.height, true} : Image{};
    entry.made = entry.texture ? ++textures_made_ : 0;
    texture_total_ += byte_size(entry.image);
}

void ImageCache::note_size(const Image& before, const Image& after)
{
    // A picture whose size is known answers it whether or not it is being decoded again.
    const auto state = [](const Image& image) {
        // An 800 by 600 picture compares equal whether or not it is pending. For a failure only
        // the presence of an error text counts, not its wording.
        return image.ok ? std::tuple(true, false, image.width, image.height, true)
                        : std::tuple(false, image.pending, 0, 0, image.error.empty());
    };
    if (state(before) != state(after))
        ++sizes_changed_;
}

const Image* ImageCache::touch(Entry& entry)
{
    if (entry.texture) {
        // Raised before it is stored, so each use gets a number of its own from 1 up, and 0 means
        // never used.
        entry.last_use = ++use_clock_;
        if (owner_id_ != 0)
            entry.owners[owner_id_] = owner_stamp_;
    }
    return &entry.image;
}

}  // namespace quorvel
