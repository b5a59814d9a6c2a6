#include "typeset/images/image_cache.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

#include "foundation/files.h"
#include "typeset/images/image_clipboard.h"
#include "typeset/images/image_decoding.h"
#include "typeset/images/remote_images.h"
#include "typeset/images/thumbnails.h"

namespace quorvel {
namespace {

const Image kPending{.pending = true};
const Image kNoCache{.error = "no cache directory to download into"};

std::uint64_t byte_size(const Image& image)
{
    return static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * kRgbaChannels;
}

/// The value stored under a key, or null.
template <typename Map, typename Key>
auto* find_in(Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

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

}  // namespace

ImageCache::ImageCache(SDL_Renderer* renderer, std::uint64_t texture_budget)
    : renderer_(renderer), texture_budget_(texture_budget)
{
}

void ImageCache::set_base_dir(std::string dir)
{
    base_dir_ = std::move(dir);
}

std::string ImageCache::resolve(const std::string& src, const std::string& base) const
{
    return is_remote_image(src) ? remote_image_path(src) : entry_key(src, base);
}

const Image* ImageCache::get(const std::string& src, const std::string& base)
{
    const std::string key = entry_key(src, base);
    if (Entry* known = find_in(entries_, key); known && !known->reload_due())
        return touch(*known);
    if (const Image* placeholder = remote_placeholder(src, Demand::FullSize))
        return placeholder;

    Entry& entry = entries_[key];
    const bool was_ok = entry.image.ok;
    load(entry, resolve(src, base));
    if (entry.image.ok && !was_ok) {
        changed_ = true;
        retry_other_sizes(key);
    }
    return touch(entry);
}

const Image* ImageCache::measure(const std::string& src, const std::string& base)
{
    const std::string key = entry_key(src, base);
    if (const Entry* known = find_in(entries_, key); known && known->image.ok)
        return &known->image;
    // A picture that the layout places out of sight need not be decoded until it is drawn: its header
    // tells its size, and it waits as a trimmed one does.
    const std::optional<PictureSize> size = is_remote_image(src) ? std::nullopt : read_picture_size(key);
    if (!size)
        return get(src, base);
    Entry& entry = entries_[key];
    entry.retry = false;
    entry.image = {.width = size->width, .height = size->height, .ok = true};
    retry_other_sizes(key);
    return &entry.image;
}

const Image* ImageCache::thumb(const std::string& src, const std::string& base, int size)
{
    const std::string key = entry_key(src, base);
    const int bucket = thumb_bucket(size);
    Entry* entry = find_in(entries_, thumb_key(key, bucket));
    if (entry && entry->texture)
        return touch(*entry);

    Entry* const full_entry = find_in(entries_, key);
    const Image* const full = full_entry && full_entry->texture ? touch(*full_entry) : nullptr;
    if (!entry || entry->reload_due()) {
        if (const Image* placeholder = remote_placeholder(src, Demand::Preview))
            return full ? full : placeholder;
        entry = &entries_[thumb_key(key, bucket)];
        load_thumb(*entry, resolve(src, base), bucket);
        changed_ = changed_ || !entry->image.pending;
        if (entry->texture)
            retry_other_sizes(key);
    }
    return full && !entry->texture ? full : touch(*entry);
}

Image ImageCache::thumb_info(const std::string& src, const std::string& base, int size) const
{
    const std::string key = entry_key(src, base);
    const int bucket = thumb_bucket(size);
    const Entry* const entry = find_in(entries_, thumb_key(key, bucket));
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

bool ImageCache::poll()
{
    return std::exchange(changed_, false);
}

void ImageCache::trim()
{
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
        entry->texture.reset();
        entry->image.texture = nullptr;
        entry->owners.clear();
    }
}

void ImageCache::clear()
{
    entries_.clear();
    texture_total_ = 0;
}

void ImageCache::retry_failed_loads()
{
    for (auto& [key, entry] : entries_)
        entry.retry = entry.failed();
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
    for (const auto& [key, entry] : entries_)
        if (const std::uint64_t* latest = find_in(entry.owners, id); latest && *latest == stamp)
            total += byte_size(entry.image);
    return total;
}

std::vector<std::string> ImageCache::take_requests()
{
    return std::exchange(requests_, {});
}

void ImageCache::remote_done(const std::string& src, bool ok, const std::string& error)
{
    forget_request(src);
    if (!ok)
        remote_failures_[src].error = error.empty() ? "download failed" : error;
}

bool ImageCache::discard_stale_preview(const std::string& src)
{
    if (!preview_requests_.contains(src) || preview_demand_.contains(src))
        return false;
    forget_request(src);
    return true;
}

void ImageCache::reset_preview_demand()
{
    preview_demand_.clear();
}

std::string ImageCache::copy_to_clipboard(const std::string& src) const
{
    return copy_image_file_to_clipboard(resolve(src, {}));
}

std::string ImageCache::entry_key(const std::string& src, const std::string& base) const
{
    const std::string& dir = base.empty() ? base_dir_ : base;
    return dir.empty() || is_remote_image(src) ? src : (std::filesystem::path(dir) / src).string();
}

const Image* ImageCache::remote_placeholder(const std::string& src, Demand demand)
{
    if (!is_remote_image(src))
        return nullptr;
    if (const Image* failure = find_in(remote_failures_, src))
        return failure;
    if (demand == Demand::Preview)
        preview_demand_.insert(src);
    else
        preview_requests_.erase(src);
    if (requested_.contains(src))
        return &kPending;

    const std::string path = remote_image_path(src);
    if (path.empty())
        return &kNoCache;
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
        if (entry && entry->failed())
            entry->retry = true;
    };
    mark(find_in(entries_, key));
    for (const int bucket : kThumbBuckets)
        mark(find_in(entries_, thumb_key(key, bucket)));
}

bool ImageCache::put_off(Entry& entry)
{
    if (!stop_asked_ || !stop_asked_())
        return false;
    // Tried again at its next use, should the program go on after all.
    entry.retry = true;
    entry.image.pending = true;
    return true;
}

void ImageCache::load(Entry& entry, const std::string& path)
{
    if (put_off(entry))
        return;
    entry.retry = false;
    DecodedImage decoded = decode_and_report(path);
    const RgbaPixels pixels = decoded.writable();
    store(entry, make_texture_in_place(renderer_, pixels, TextureScaling::Smooth), pixels.view());
    entry.image.error = decoded.error;
}

void ImageCache::load_thumb(Entry& entry, const std::string& path, int bucket)
{
    // Reading the cached file is a decode too, though a short one.
    if (put_off(entry))
        return;
    entry.retry = false;
    const std::string cache_path = thumb_cache_path(path, bucket);
    store(entry, load_rgba(cache_path).view());
    if (entry.texture)
        return;
    const RgbaBitmap thumb = thumb_pixels(path, bucket);
    if (!thumb.bytes.empty() && !cache_path.empty())
        save_thumb(cache_path, thumb.view());
    store(entry, thumb.view());
}

void ImageCache::store(Entry& entry, RgbaView pixels)
{
    store(entry, make_texture(renderer_, pixels, TextureScaling::Smooth), pixels);
}

void ImageCache::store(Entry& entry, TextureHandle texture, RgbaView pixels)
{
    entry.texture = std::move(texture);
    entry.image = entry.texture ? Image{entry.texture.get(), pixels.width, pixels.height, true} : Image{};
    texture_total_ += byte_size(entry.image);
}

const Image* ImageCache::touch(Entry& entry)
{
    if (entry.texture) {
        entry.last_use = ++use_clock_;
        if (owner_id_ != 0)
            entry.owners[owner_id_] = owner_stamp_;
    }
    return &entry.image;
}

}  // namespace quorvel
