/*
 * Adapts an audio decoder reading a feed to the MediaSource interface that the playback worker
 * drives. open fills `info`, then next and seek keep `position_`, in frames, in step with the
 * decoder, since block times are computed from it. Both first check whether the feed has become
 * complete, in which case an exact decoder may replace the streaming one.
 */
#include "audio/media_source.h"

#include <cmath>

#include "audio/audio_decoder.h"
#include "audio/audio_tags_and_names.h"
#include "audio/streaming_decoder.h"
#include "foundation/numbers.h"

namespace quorvel {
namespace {

// About 21 ms at 48000 Hz; the worker looks for a stop or a seek between blocks.
constexpr std::size_t kBlockFrames = 1024;

// A frame count of 0 means an unknown length and gives 0; 441000 frames at 44100 Hz give 10 s.
double duration_of(const AudioDecoder& decoder)
{
    const std::uint64_t frames = audio_frames(decoder);
    return frames != 0 ? static_cast<double>(frames) / audio_rate(decoder) : 0;
}

/// Audio decoded by our own decoders from a feed while it fills.
class AudioFeedSource final : public MediaSource {
public:
    AudioFeedSource(std::shared_ptr<ByteFeed> feed, const FeedWait& wait)
        : feed_(std::move(feed)), wait_(wait)
    {
    }

    ~AudioFeedSource() override
    {
        // The decoder reads the feed, so it goes first.
        decoder_.reset();
    }

    bool open(std::string* error)
    {
        decoder_ = open_audio_feed(feed_, wait_, error);
        if (!decoder_)
            return false;
        info.has_audio = true;
        info.rate = audio_rate(*decoder_);
        info.channels = audio_channels(*decoder_);
        info.title = audio_title(*decoder_);
        info.description = audio_describe(*decoder_);
        info.builtin = true;
        info.duration = duration_of(*decoder_);
        return true;
    }

    MediaStatus next(std::vector<float>& samples, double& time, VideoFrame& /*frame*/) override
    {
        reopen_when_complete();
        const auto channels = static_cast<std::size_t>(info.channels);
        samples.resize(channels * kBlockFrames);
        const std::size_t got = audio_read(*decoder_, samples.data(), kBlockFrames);
        samples.resize(got * channels);
        // Taken before `position_` advances, so it is the time of the block's first frame.
        time = static_cast<double>(position_) / info.rate;
        position_ += got;
        // An interrupted read is reported as an empty block. Calling it the end would set `ended`
        // in the playback although data may still come.
        if (got > 0 || audio_interrupted(*decoder_))
            return MediaStatus::Samples;
        const std::scoped_lock lock(feed_->mutex);
        // A download that broke off also leaves the decoder without data, so the feed's error
        // tells a failure from a true end.
        if (feed_->ended && !feed_->error.empty()) {
            error = feed_->error;
            return MediaStatus::Error;
        }
        return MediaStatus::End;
    }

    void seek(double seconds) override
    {
        reopen_when_complete();
        std::uint64_t target = saturate<std::uint64_t>(std::max(seconds, 0.0) * info.rate);
        const std::uint64_t frames = audio_frames(*decoder_);
        // The length limits the target only when the decoder is not a streaming one.
        if (frames != 0 && !audio_streaming(*decoder_))
            target = std::min(target, frames);
        // A failed seek leaves `position_` alone, so block times still match where the decoder is.
        if (audio_seek(*decoder_, target))
            position_ = target;
    }

    double buffered() const override
    {
        const std::int64_t total = feed_->total.load();
        if (total <= 0 || info.duration <= 0)
            return -1.0;
        const std::int64_t reach = feed_reach(*feed_, feed_->read_pos.load());
        // Scales the share of bytes at hand to the duration, as if bytes were spread evenly over
        // time: 1 MB of 4 MB in a 200 s track gives 50 s.
        return std::min(1.0, static_cast<double>(reach) / static_cast<double>(total)) * info.duration;
    }

private:
    /// Once the feed is complete, an exact decoder from memory takes over from the streaming one where it
    /// is, if it agrees with it. It is tried once: a second try would read the whole file again.
    void reopen_when_complete()
    {
        audio_rearm(*decoder_);
        if (reopen_tried_ || !audio_streaming(*decoder_) || !feed_complete(*feed_))
            return;
        reopen_tried_ = true;
        AudioDecoderPtr exact = open_audio_feed(feed_, wait_);
        // The swap must go unnoticed by the playback: same format, same position. On any mismatch
        // the streaming decoder stays.
        if (!exact || audio_rate(*exact) != info.rate || audio_channels(*exact) != info.channels ||
            !audio_seek(*exact, position_))
            return;
        decoder_ = std::move(exact);
        info.duration = duration_of(*decoder_);
    }

    std::shared_ptr<ByteFeed> feed_;
    FeedWait wait_;
    AudioDecoderPtr decoder_;
    std::uint64_t position_ = 0;
    bool reopen_tried_ = false;
};

}  // namespace

std::unique_ptr<MediaSource> open_audio_stream(std::shared_ptr<ByteFeed> feed, const MediaOptions& options,
                                               std::string* error)
{
    auto source = std::make_unique<AudioFeedSource>(std::move(feed), options.wait);
    if (!source->open(error))
        return nullptr;
    return source;
}

}  // namespace quorvel
