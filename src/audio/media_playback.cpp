/*
 * Runs a playback on a worker thread that decodes ahead into queues of samples and pictures, which
 * media_pull_audio and media_take_frame drain under one mutex. media_worker opens the source,
 * publishes `info`, then loops: it serves a pending seek or, with the mutex released, decodes one
 * block and queues it while wants_more agrees. Time comes from the source frames played, or from a
 * wall-clock anchor when there is no sound or it has run out before the pictures. A seek has two
 * halves: media_seek empties the queues and resets the clock at once, and serve_seek later moves
 * the source.
 */
#include "audio/media_playback.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"
#include "foundation/threads.h"

namespace quorvel {
namespace {

// queue_frame drops the oldest pictures beyond this, while wants_more and held_back test `> 23`
// for the same full queue, so the three must change together.
constexpr std::size_t kMaxQueuedFrames = 24;

// Zero, negative and NaN tempos fail the comparison and become 1.0; a tempo of 8 is held to 4.
double clamped_tempo(double tempo)
{
    return tempo > 0 ? std::clamp(tempo, 0.25, 4.0) : 1.0;
}

// At least 1, because `info.rate` is 0 until a source is open and media_clock divides by this.
int rate_of(const MediaPlayback& playback)
{
    return std::max(1, playback.info.rate);
}

int channels_of(const MediaPlayback& playback)
{
    return std::max(1, playback.info.channels);
}

bool wall_mode(const MediaPlayback& playback)
{
    return !playback.info.has_audio || playback.wall_clock;
}

/// Whether the worker should decode another block now; the caller holds the mutex.
bool wants_more(const MediaPlayback& playback)
{
    // One second counted in samples rather than frames, to compare with `audio.size()`: 96000 for
    // 48000 Hz stereo.
    const std::size_t second =
        static_cast<std::size_t>(rate_of(playback)) * static_cast<std::size_t>(channels_of(playback));
    const std::size_t queued = playback.audio.size();
    const std::size_t frames = playback.video.size();
    const bool audio = playback.info.has_audio;
    if (playback.info.has_video) {
        // Even with the picture queue full, decoding goes on while less than a quarter second of
        // sound is queued, since the next sound may lie behind more pictures. Pictures met on the
        // way push out the oldest.
        if (frames > 23)
            return audio && queued < second / 4;
        // With 4 to 23 pictures one second of sound is enough. Below 4, up to eight seconds may
        // pile up while looking for pictures, and a silent video simply decodes until it has 4.
        if (frames >= 4)
            return audio && queued < second;
        return !audio || queued < 8 * second;
    }
    return audio && queued < static_cast<std::size_t>(static_cast<double>(second) * 5.0);
}

/// What the worker keeps between blocks.
struct Worker {
    std::shared_ptr<MediaPlayback> playback;
    std::unique_ptr<MediaSource> source;
    std::vector<float> samples;
    VideoFrame frame;
    double skip_until = -1.0;
};

// Drops the part of the block before the seek target, as a source may land early. With a target of
// 10 s, a block starting at 9.98 s and 48000 Hz, 960 frames go; a block wholly before the target
// is dropped entirely.
void queue_samples(MediaPlayback& playback, Worker& worker, double time)
{
    const auto channels = static_cast<std::size_t>(channels_of(playback));
    const std::size_t frames = worker.samples.size() / channels;
    std::size_t drop = 0;
    if (worker.skip_until > time)
        drop =
            std::min(frames, static_cast<std::size_t>((worker.skip_until - time) * rate_of(playback) + 0.5));
    playback.audio.insert(playback.audio.end(),
                          worker.samples.begin() + static_cast<std::ptrdiff_t>(drop * channels),
                          worker.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
}

void queue_frame(MediaPlayback& playback, Worker& worker)
{
    // The millisecond of slack keeps a picture whose time is rounded just below the seek target.
    if (worker.skip_until > worker.frame.time + 0.001)
        return;
    playback.video.push_back(std::move(worker.frame));
    worker.frame = {};
    while (playback.video.size() > kMaxQueuedFrames)
        playback.video.pop_front();
}

void take_block(MediaPlayback& playback, Worker& worker, MediaStatus status, double time)
{
    switch (status) {
    case MediaStatus::Samples: queue_samples(playback, worker, time); break;
    case MediaStatus::Frame: queue_frame(playback, worker); break;
    // `ended` puts the worker to sleep until a seek clears it, so the source is not asked for more
    // after its end. An error sets it too.
    case MediaStatus::End: playback.ended = true; break;
    case MediaStatus::Error:
        playback.failed = true;
        playback.error = worker.source->error;
        playback.ended = true;
        break;
    }
}

/// Serves a pending seek; entered and left with the mutex held.
void serve_seek(MediaPlayback& playback, Worker& worker, std::unique_lock<std::mutex>& lock)
{
    const double target = playback.base_time;
    playback.seek_pending = false;
    // The source may wait for data while seeking, so the mutex is released to keep the clock and
    // the audio thread going.
    lock.unlock();
    worker.source->seek(target);
    lock.lock();
    // Another seek arrived meanwhile. Its target is already in `base_time`, and the worker's loop
    // serves it next.
    if (playback.seek_pending)
        return;
    playback.audio.clear();
    playback.video.clear();
    playback.ended = false;
    worker.skip_until = target;
}

bool open_source(MediaPlayback& playback, Worker& worker, const std::string& address, MediaOptions& options)
{
    // Set before opening, so that a stop or a seek can also reach a source that is still waiting
    // for its first bytes.
    options.wait = {&playback.stop, &playback.generation};
    std::string error;
    if (options.open)
        worker.source = options.open(options, &error);
    else
        error = kNoVideoMessage;
    const std::scoped_lock lock(playback.mutex);
    if (!worker.source) {
        playback.error = error.empty() ? "cannot open" : error;
        playback.failed = true;
        playback.ended = true;
        return false;
    }
    playback.info = worker.source->info;
    playback.live = options.hls || url_has_extension(address, {".m3u8"});
    playback.prebuffering = playback.live && playback.info.has_audio;
    return true;
}

// `worker` owns a share of the playback, so it outlives a player that lets go early. `opened` is
// stored after open_source has filled in `info` or the error, so whoever sees it true finds them
// in place.
void media_worker(std::shared_ptr<MediaPlayback> shared, const std::string& address, MediaOptions options)
{
    Worker worker{std::move(shared)};
    MediaPlayback& playback = *worker.playback;
    const bool opened = open_source(playback, worker, address, options);
    playback.opened.store(true);
    if (!opened)
        return;
    std::unique_lock lock(playback.mutex);
    for (;;) {
        playback.wake.wait(lock, [&] {
            return playback.stop.load() || playback.seek_pending || (!playback.ended && wants_more(playback));
        });
        if (playback.stop.load())
            return;
        if (playback.seek_pending) {
            serve_seek(playback, worker, lock);
            continue;
        }
        // Decoding can block on the feed, so it runs unlocked, on buffers that belong to the
        // worker alone.
        lock.unlock();
        worker.samples.clear();
        double time = 0.0;
        const MediaStatus status = worker.source->next(worker.samples, time, worker.frame);
        lock.lock();
        playback.info.duration = worker.source->info.duration;
        playback.buffered_time = worker.source->buffered();
        // The block was decoded from the old position. Queuing it would put stale samples after
        // the new `base_time` and shift the clock against the sound.
        if (playback.seek_pending || playback.stop.load())
            continue;
        take_block(playback, worker, status, time);
    }
}

}  // namespace

std::shared_ptr<MediaPlayback> media_start(const std::string& address, MediaOptions options)
{
    auto playback = std::make_shared<MediaPlayback>();
    // The closure holds its own copies of the address and options, since media_worker takes the
    // address by reference and runs after this call returns. If no thread starts, `opened` is
    // still set, so a caller waiting for it learns of the failure.
    if (!start_thread([playback, address, options] { media_worker(playback, address, options); })) {
        const std::scoped_lock lock(playback->mutex);
        playback->failed = true;
        playback->error = "cannot start a thread to play " + address;
        playback->opened.store(true);
    }
    return playback;
}

void media_stop(MediaPlayback& playback)
{
    playback.stop.store(true);
    // Taking the mutex ensures the worker is not between testing `stop` and falling asleep, where
    // the notification would be lost.
    const std::scoped_lock lock(playback.mutex);
    playback.wake.notify_all();
}

double media_clock(MediaPlayback& playback, double now)
{
    const std::scoped_lock lock(playback.mutex);
    // Anchored at media time 10 and wall time 100 with tempo 2, the clock reads 16 at wall time
    // 103. While paused it stays at `anchor_time`.
    if (wall_mode(playback))
        return playback.anchor_wall < 0
                   ? playback.anchor_time
                   : playback.anchor_time + (now - playback.anchor_wall) * playback.tempo;
    // `played_frames` counts source frames, so the tempo is already accounted for and is not
    // applied again.
    const double position = playback.played_frames / rate_of(playback) + playback.base_time;
    // The sound is used up but pictures remain. The audio position would stand still and they
    // would not come due, so the wall clock carries on from the same position.
    if (playback.ended && playback.audio.empty() && !playback.video.empty()) {
        playback.wall_clock = true;
        playback.anchor_time = position;
        playback.anchor_wall = playback.paused ? -1 : now;
    }
    return position;
}

void media_set_paused(MediaPlayback& playback, bool paused, double now)
{
    const std::scoped_lock lock(playback.mutex);
    // A repeated resume must not get through: it would move the anchor to `now` and lose the time
    // run since the first one.
    if (playback.paused == paused)
        return;
    playback.paused = paused;
    if (paused) {
        if (playback.anchor_wall >= 0)
            playback.anchor_time += (now - playback.anchor_wall) * playback.tempo;
        playback.anchor_wall = -1;
    } else {
        playback.anchor_wall = now;
    }
}

void media_set_tempo(MediaPlayback& playback, double tempo, double now)
{
    const std::scoped_lock lock(playback.mutex);
    if (playback.anchor_wall >= 0) {
        // Time already run is added at the old tempo before the change. After 4 s at tempo 1,
        // switching to 2 would otherwise make them count as 8.
        playback.anchor_time += (now - playback.anchor_wall) * playback.tempo;
        playback.anchor_wall = now;
    }
    playback.tempo = clamped_tempo(tempo);
}

void media_seek(MediaPlayback& playback, double seconds, double now)
{
    {
        const std::scoped_lock lock(playback.mutex);
        double target = seconds;
        if (playback.info.duration > 0 && playback.info.duration < target)
            target = playback.info.duration;
        playback.seek_pending = true;
        // Tells a source waiting inside a read that a seek has come, so the worker can get back to
        // its loop.
        playback.generation.fetch_add(1);
        // Written as a negation so that NaN also becomes 0.
        if (!(target >= 0))
            target = 0;
        playback.base_time = target;
        playback.audio.clear();
        playback.video.clear();
        playback.played_frames = 0;
        playback.stretch.reset();
        playback.ended = false;
        playback.prebuffering = playback.live && playback.info.has_audio;
        playback.wall_clock = false;
        // Lets the picture at the new position appear even while paused, whatever its time.
        playback.first_frame = true;
        playback.anchor_time = target;
        playback.anchor_wall = playback.paused ? -1 : now;
    }
    playback.wake.notify_all();
}

bool media_take_frame(MediaPlayback& playback, double clock, VideoFrame& frame)
{
    const std::scoped_lock lock(playback.mutex);
    bool took = false;
    if (playback.first_frame) {
        if (playback.video.empty())
            return false;
        frame = std::move(playback.video.front());
        playback.video.pop_front();
        playback.first_frame = false;
        took = true;
    }
    // Skips to the latest due picture. At clock 1.0 with pictures at 0.96, 1.0 and 1.04 queued,
    // the first two are taken, `frame` ends up with the one at 1.0, and 1.04 stays.
    while (!playback.video.empty() && playback.video.front().time <= clock + 0.005) {
        frame = std::move(playback.video.front());
        playback.video.pop_front();
        took = true;
    }
    if (took)
        playback.wake.notify_one();
    return took;
}

bool media_finished(MediaPlayback& playback)
{
    const std::scoped_lock lock(playback.mutex);
    if (playback.failed)
        return true;
    // A pending seek will bring more data, so an empty queue does not mean the end yet.
    if (!playback.ended || playback.seek_pending)
        return false;
    return playback.audio.empty() && playback.video.empty();
}

bool media_buffering(MediaPlayback& playback)
{
    const std::scoped_lock lock(playback.mutex);
    if (playback.failed || playback.ended)
        return false;
    if (playback.seek_pending)
        return true;
    if (wall_mode(playback))
        return playback.video.empty();
    return playback.prebuffering || playback.audio.empty();
}

namespace {

/// Moves frames from the front of the queue to `out`.
void pop_frames(std::deque<float>& queue, float* out, std::size_t samples)
{
    std::copy_n(queue.begin(), samples, out);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(samples));
}

// Once a live stream runs short, silence lasts until a reserve has built up, rather than resuming
// for a few frames at a time. After the end nothing more will come, so what is left plays out.
bool held_back(MediaPlayback& playback, std::size_t channels, std::uint32_t frames)
{
    if (!playback.live || playback.ended)
        return false;
    const std::size_t available = playback.audio.size() / channels;
    if (available >= frames && !playback.prebuffering)
        return false;
    playback.prebuffering = true;
    const int rate = rate_of(playback);
    // Normally half a second, 24000 frames at 48000 Hz. With the picture queue full, wants_more
    // stops at a quarter second of sound, so waiting for half could last forever.
    const std::size_t threshold =
        std::max<std::size_t>(1, playback.video.size() <= 23 ? static_cast<std::size_t>(rate * 0.5)
                                                             : static_cast<std::size_t>(rate / 4));
    return available < threshold;
}

}  // namespace

std::uint32_t media_pull_audio(MediaPlayback& playback, float* out, std::uint32_t frames)
{
    std::unique_lock lock(playback.mutex);
    const int channels = channels_of(playback);
    const auto width = static_cast<std::size_t>(channels);
    if (held_back(playback, width, frames))
        return 0;
    playback.prebuffering = false;
    TimeStretch& stretch = playback.stretch;
    if (stretch.rate != playback.info.rate || stretch.channels != channels)
        stretch.setup(playback.info.rate, channels);
    stretch.set_tempo(playback.tempo);
    std::uint32_t got = 0;
    // Each pass hands out finished output first, then copies straight from the queue if no
    // stretching is needed, or else feeds the stretcher what its next step lacks.
    while (got < frames) {
        const std::uint32_t k = stretch.take_ready(out + got * width, frames - got);
        if (k > 0) {
            got += k;
            continue;
        }
        if (stretch.passing_through()) {
            const std::size_t m = std::min<std::size_t>(frames - got, playback.audio.size() / width);
            pop_frames(playback.audio, out + got * width, m * width);
            got += static_cast<std::uint32_t>(m);
            stretch.played += static_cast<double>(m);
            break;
        }
        const std::int64_t want = stretch.needed() - stretch.input_end();
        if (want > 0) {
            const std::size_t m =
                std::min<std::size_t>(static_cast<std::size_t>(want), playback.audio.size() / width);
            const std::size_t at = stretch.input.size();
            stretch.input.resize(at + m * width);
            pop_frames(playback.audio, stretch.input.data() + at, m * width);
            // The queue ran dry. The frames just moved stay in `stretch.input`, and the next call
            // asks for the remainder only.
            if (static_cast<std::int64_t>(m) < want)
                break;
        }
        stretch.step();
    }
    // Moved over and zeroed, so that each call adds just its own frames to the clock.
    playback.played_frames += stretch.played;
    stretch.played = 0;
    playback.wake.notify_one();
    return got;
}

// A part whose codec is empty is left out together with the separator; six channels read "6 ch".
std::string media_describe(std::string_view video_codec, int width, int height, std::string_view audio_codec,
                           int rate, int channels)
{
    std::string video;
    if (!video_codec.empty())
        video = fmt::format("{} {}×{}", video_codec, width, height);
    std::string audio;
    if (!audio_codec.empty()) {
        const std::string layout = channels == 1   ? std::string("mono")
                                   : channels == 2 ? std::string("stereo")
                                                   : fmt::format("{} ch", channels);
        audio = fmt::format("{} {} Hz {}", audio_codec, rate, layout);
    }
    if (!video.empty() && !audio.empty())
        return video + " · " + audio;
    return video.empty() ? audio : video;
}

}  // namespace quorvel
