#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/string_map.h"
#include "foundation/work_apart.h"
#include "typeset/images/image_decoding.h"
#include "typeset/sdl_handles.h"

namespace quorvel {

/// A picture as the cache knows it. One that is neither `ok` nor `pending` has failed.
struct Image {
    SDL_Texture* texture = nullptr;  ///< Owned by the cache, and gone after a `trim` that picks it.
    int width = 0;
    int height = 0;
    bool ok = false;       ///< It has been decoded, so its size is known.
    bool pending = false;  ///< Its fetch is awaited.
    std::string error;
};

/// Turns picture sources (paths, remote addresses, snapshot references) into textures and keeps them.
/// It never fetches: a remote picture that is not on disk yet becomes a request. Its files are read on
/// threads of their own within the window's allowance (`window_wait`), and one that does not answer in
/// time is `pending` until it does. For the window's thread only.
class ImageCache {
public:
    static constexpr std::uint64_t kDefaultTextureBudget = std::uint64_t{256} << 20;

    explicit ImageCache(SDL_Renderer* renderer, std::uint64_t texture_budget = kDefaultTextureBudget);

    /// Sets the directory of relative sources for callers that give an empty base.
    void set_base_dir(std::string dir);

    /// The local file that holds a source; empty for a remote one when there is no cache directory.
    std::string resolve(std::string_view src, std::string_view base) const;

    /// The full-size picture, decoded now if need be. Never null, and valid until `clear`.
    const Image* get(std::string_view src, std::string_view base);

    /// The picture for its size alone: one decoded before answers as it is, even trimmed, and does not
    /// count as used; any other is read as `get` reads it.
    const Image* measure(std::string_view src, std::string_view base);

    /// What `measure` answers of a picture read before and not being read now, found with one look-up;
    /// null where `measure` would have to look further, or to ask for a read.
    const Image* measured(std::string_view src, std::string_view base);

    /// Reads at once, on one thread apart, the headers of those of the local sources that nothing has read
    /// yet, for a layout about to measure a long run of them, which then starts one read rather than one
    /// for each. Where that read does not answer within the window's wait, each is read as `measure` reads
    /// it.
    void read_headers(std::span<const std::string> sources, std::string_view base);

    /// Whether the picture has been read, or its read is out, so that `measure` starts none for it.
    bool has_read(std::string_view src, std::string_view base) const;

    /// The picture shrunk to a longer side of at least `size`, up to 1024. Never null, valid until `clear`.
    const Image* thumb(std::string_view src, std::string_view base, int size);

    /// What is known of that thumbnail without loading or requesting anything; `pending` when nothing is.
    Image thumb_info(std::string_view src, std::string_view base, int size) const;

    /// What drawing a picture now shows, where it can be told without reading, awaiting or asking for
    /// anything: the texture that `get` answers (or `thumb` at a `thumb` size above 0), by a number that no
    /// other texture of the cache has had, or 0 for the placeholder drawn in its place; nothing where the
    /// drawing would first have to read it. Like drawing it, this counts the picture as used.
    std::optional<std::uint64_t> shown(std::string_view src, std::string_view base, int thumb);

    /// Whether a picture has become available since the last call, taking in the files that have answered.
    bool poll();

    /// Whether a file is still being read on a thread apart, or a remote source asked for is not yet
    /// handed over: until neither is, what drawing a picture shows may change without anything else doing.
    bool awaits_work() const { return !reads_.empty() || !requests_.empty(); }

    /// Whether any picture may be `pending`: a read is out, a remote source asked for has not been answered,
    /// or a decode was put off until the picture's next use. While none is, no answer is `pending`.
    bool awaits_any() const
    {
        return !reads_.empty() || !requests_.empty() || !requested_.empty() || held_back_ > 0;
    }

    /// A texture of the cache stretched to `width` by `height` as drawing it whole at that size stretches it,
    /// to draw a part of it from: the renderer's stretch of a part that the clip cuts begins its texels
    /// elsewhere, so that a picture painted again in a band, or cut by the view's edge, would differ from
    /// one painted whole. Kept for the few pictures cut last; null where none can be made.
    SDL_Texture* stretched(SDL_Texture* texture, int width, int height);

    /// Counts the changes to what `measure` and `thumb_info` would answer of any picture's size, and to
    /// whether it is awaited or failed, so that what was worked out from those answers can be kept while
    /// the count stays.
    std::uint64_t sizes_changed() const { return sizes_changed_; }

    /// Destroys the least recently used textures until the rest fit the budget, but none used since the
    /// last trim: what a frame draws stays for the next, which would only decode it again.
    void trim();

    /// Forgets every picture, but neither the requests nor the failed fetches.
    void clear();

    /// Lets each picture that could not be read from its file be tried once more on its next use, as when
    /// the page that shows it is read again. Failed fetches stay failed.
    void retry_failed_loads();

    /// Asked before a picture or a thumbnail is decoded, or a picture's header read, which holds up the frame
    /// it is drawn or laid out in: while it answers true, as when the program has been asked to end, the work
    /// is put off and the picture waits.
    void set_stop_asked(std::function<bool()> asked);

    /// Charges the textures used from now on to one state of a document buffer; id 0 is nobody.
    void set_owner(std::uint32_t id, std::uint64_t stamp);

    /// The bytes of the live textures that an owner last used with that stamp.
    std::uint64_t texture_bytes(std::uint32_t id, std::uint64_t stamp) const;

    /// Hands over the remote sources that have been asked for since the last call, in order.
    std::vector<std::string> take_requests();

    /// Takes the outcome of a fetch. A failure is remembered for good.
    void remote_done(const std::string& src, bool ok, const std::string& error);

    /// Withdraws a request that only thumbnails made and none has repeated since `reset_preview_demand`.
    bool discard_stale_preview(const std::string& src);

    void reset_preview_demand();

    /// Puts the picture on the clipboard. Returns the reason for a failure, else an empty text.
    std::string copy_to_clipboard(const std::string& src) const;

private:
    struct Entry {
        Image image;
        TextureHandle texture;
        std::uint64_t last_use = 0;
        std::unordered_map<std::uint32_t, std::uint64_t> owners;  ///< Each owner's stamp at its latest use.
        bool retry = false;      ///< A failure to try once more at the next use.
        bool held_back = false;  ///< Its decode was put off, and it is `pending` until its next use.
        std::uint64_t made = 0;  ///< The number of its texture, counted through all the cache has made.

        bool failed() const { return !image.ok && !image.pending && !texture; }
        /// Whether the next use reads the file again rather than answering what the entry holds.
        bool reload_due() const { return (image.ok && !texture) || retry; }
    };

    enum class Demand { FullSize, Preview };

    /// What a thread apart read of a picture's file.
    struct PictureRead {
        enum class Kind { Size, FullSize, Thumb };
        Kind kind = Kind::Size;
        std::string path;         ///< The picture's file.
        std::string picture_key;  ///< The entry of the full-size picture, also for a thumbnail.
        std::optional<PictureSize> size;
        bool missing = false;    ///< There is no file, which a read of its size alone tells.
        DecodedImage decoded;    ///< The picture, or its thumbnail's file.
        RgbaBitmap thumb;        ///< A thumbnail made now.
        std::string thumb_file;  ///< Where a thumbnail made now is to be kept; empty where nowhere.
    };

    /// Whether a read that comes in a later frame must have the views shown again.
    enum class Arrival { InTime, Late };

    std::string entry_key(std::string_view src, std::string_view base) const;
    /// The same key, written into room kept for it rather than made anew: the view holds until the next
    /// call. A layout or a frame asks it of every picture it reads or draws.
    std::string_view key_in_place(std::string_view src, std::string_view base) const;
    /// The entry of a source whose read is not still out, found without making its key; null where there is
    /// none.
    Entry* settled_entry(std::string_view src, std::string_view base);

    /// What to show while a remote source is not on disk, which it requests; null when there is a file to
    /// read.
    const Image* remote_placeholder(std::string_view address, Demand demand);

    void forget_request(const std::string& src);
    /// Once one size of a local picture has been read, its other sizes that failed are tried again.
    void retry_other_sizes(const std::string& key);
    /// Whether the decode of the entry waits, as the program has been asked to end.
    bool put_off(Entry& entry);
    void load(Entry& entry, const std::string& key, const std::string& path);
    void load_thumb(Entry& entry, const std::string& key, const std::string& path, int bucket);
    /// Waits for a read as long as the frame may, and else keeps it for later, the entry `pending`.
    void await(const std::string& key, PictureRead::Kind kind, WorkApart<PictureRead> read);
    /// The entry of a read still out, after taking in the one that has answered; null when none is out.
    const Image* awaited(const std::string& key);
    void take_in(const std::string& key, PictureRead read, Arrival arrival);
    void store(Entry& entry, RgbaView pixels);
    /// Takes a texture made of the pixels, whose size alone is read.
    void store(Entry& entry, TextureHandle texture, RgbaView pixels);
    const Image* touch(Entry& entry);
    /// Counts a change of an entry's size or state from what it was.
    void note_size(const Image& before, const Image& after);

    /// A texture stretched to a size, made by `stretched`.
    struct Stretch {
        SDL_Texture* from = nullptr;
        int width = 0;
        int height = 0;
        TextureHandle texture;
    };
    /// The stretches of a texture that goes.
    void forget_stretches(const SDL_Texture* texture);

    SDL_Renderer* renderer_;
    std::uint64_t texture_budget_;
    std::vector<Stretch> stretches_;  ///< The latest last.
    std::function<bool()> stop_asked_;
    std::string base_dir_;
    mutable std::string key_room_;  ///< Of `key_in_place`.
    StringMap<Entry> entries_;
    std::uint64_t use_clock_ = 0;
    std::uint64_t used_before_last_trim_ = 0;  ///< The use clock when `trim` last ran.
    std::uint64_t texture_total_ = 0;
    std::uint64_t textures_made_ = 0;
    std::uint32_t owner_id_ = 0;
    std::uint64_t owner_stamp_ = 0;
    bool changed_ = false;
    std::uint64_t sizes_changed_ = 0;
    std::size_t held_back_ = 0;  ///< Entries held back.

    std::vector<std::string> requests_;  ///< Not yet handed over.
    StringSet requested_;                ///< Not yet reported done.
    StringSet preview_requests_;         ///< Wanted by thumbnails alone.
    StringSet preview_demand_;
    StringMap<Image> remote_failures_;

    /// A read not yet taken in.
    struct OutRead {
        WorkApart<PictureRead> work;
        PictureRead::Kind kind = PictureRead::Kind::Size;
        std::chrono::steady_clock::time_point began{};
    };

    /// One decode at a time, as the window's thread would make them, keeps what they hold at once to one
    /// picture's pixels; one that has been out this long is taken to hang, and holds up no other.
    static constexpr std::chrono::seconds kDecodeOverdue{2};

    /// Whether a decode is out and not overdue, so that another waits, the entry `pending`.
    bool decode_waits(Entry& entry);
    /// Marks an entry `pending` until its next use reads it, as a decode put off leaves it.
    void hold_back(Entry& entry);
    /// Its read begins, or it is forgotten: it is no longer held back.
    void release(Entry& entry);

    StringMap<OutRead> reads_;  ///< By the key of the entry that each fills.
};

}  // namespace quorvel
