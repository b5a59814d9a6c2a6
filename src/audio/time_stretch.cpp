/*
 * Changes the tempo of audio without changing its pitch, by overlapping windowed pieces of the
 * input. After `setup`, input is appended to `input`, `step` turns it into a block in `ready`, and
 * `take_ready` hands that out; a block must be drained before the next `step`, which overwrites
 * it. Positions are absolute frame numbers, and `input_start` is the frame at the front of
 * `input`. At tempo 1 the input is passed on unchanged, and `primed` tells whether a faded half is
 * waiting in `tail`.
 */
#include "audio/time_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace quorvel {
namespace {

std::int64_t nearest(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// At 48,000 Hz the window is 1,440 frames, the hop 720, and the search 480 frames to either side.
constexpr double kFrameSeconds = 0.03;
constexpr double kSearchSeconds = 0.01;
constexpr int kCoarseStride = 3;

/// How far input may run ahead of what a step consumes, in frames, at the fastest tempo.
int input_room(const TimeStretch& stretch)
{
    return 2 * stretch.window_len + 2 * stretch.search + 4 * stretch.hop + 4096;
}

}  // namespace

void TimeStretch::setup(int stream_rate, int stream_channels)
{
    rate = std::max(stream_rate, 1);
    channels = std::max(stream_channels, 1);
    hop = std::max(16, static_cast<int>(std::lround(rate * kFrameSeconds * 0.5)));
    window_len = 2 * hop;
    search = std::max(8, static_cast<int>(std::lround(rate * kSearchSeconds)));
    window.resize(static_cast<std::size_t>(window_len));
    // A raised cosine whose halves, one hop apart, add up to 1, so that overlapped pieces keep the
    // level of the input.
    for (int i = 0; i < window_len; ++i)
        window[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / window_len));
    const auto room = static_cast<std::size_t>(input_room(*this)) * static_cast<std::size_t>(channels);
    input.reserve(room);
    tail.reserve(static_cast<std::size_t>(hop * channels));
    ready.reserve(std::max<std::size_t>(static_cast<std::size_t>(hop * channels), room));
    candidates.reserve(static_cast<std::size_t>(2 * search + 1 + hop));
    reference.reserve(static_cast<std::size_t>(hop));
    reset();
}

void TimeStretch::reset()
{
    input.clear();
    tail.clear();
    ready.clear();
    input_start = 0;
    primed = false;
    analysis_pos = 0;
    last_offset = 0;
    ready_taken = 0;
    ready_tempo = 1;
    played = 0;
}

void TimeStretch::set_tempo(double value)
{
    // Zero, negative values and NaN all fail the comparison and give the normal tempo.
    tempo = value > 0 ? std::clamp(value, 0.25, 4.0) : 1.0;
}

std::int64_t TimeStretch::input_end() const
{
    return input_start +
           static_cast<std::int64_t>(input.size() / static_cast<std::size_t>(std::max(channels, 1)));
}

bool TimeStretch::passing_through() const
{
    // Less than one whole frame may be waiting, so no input is left to pass on.
    return !primed && tempo == 1.0 && input.size() < static_cast<std::size_t>(std::max(channels, 1));
}

std::int64_t TimeStretch::needed() const
{
    if (tempo == 1.0)
        return input_end();
    if (!primed)
        return input_start + hop;
    // The first term covers the reference that follows the last piece, the second a full window at
    // the far end of the search range.
    return std::max(last_offset + window_len, nearest(analysis_pos) + window_len + search);
}

void TimeStretch::step()
{
    const auto width = static_cast<std::size_t>(channels);
    const auto sample = [&](std::int64_t frame, std::size_t channel) {
        return input[static_cast<std::size_t>(frame - input_start) * width + channel];
    };
    if (!primed && tempo == 1.0) {
        // At normal tempo everything at hand goes out at once, so there may be nothing in `ready`
        // when the input is empty.
        ready.assign(input.begin(), input.end());
        ready_taken = 0;
        ready_tempo = 1;
        input_start = input_end();
        input.clear();
        return;
    }
    if (!primed) {
        if (input_end() < input_start + hop)
            return;
        tail.resize(static_cast<std::size_t>(hop) * width);
        // Priming stores the fading half of the first hop and yields no output. `last_offset` is
        // set one hop back, so that the first search aims at `input_start`.
        for (int i = 0; i < hop; ++i)
            for (std::size_t k = 0; k < width; ++k)
                tail[static_cast<std::size_t>(i) * width + k] =
                    window[static_cast<std::size_t>(hop + i)] * sample(input_start + i, k);
        primed = true;
        last_offset = input_start - hop;
        analysis_pos = static_cast<double>(input_start);
        return;
    }
    if (tempo == 1.0) {
        // `tail` fades out the frames from `last_offset + hop` on, and those are still in `input`.
        // Dropping what lies before them lets the pass-through carry on at full level without a
        // gap or repeat.
        drop_before(last_offset + hop);
        primed = false;
        tail.clear();
        return;
    }
    if (input_end() < needed())
        return;
    const std::int64_t centre = nearest(analysis_pos);
    const std::int64_t lo = std::max(centre - search, input_start);
    const std::int64_t hi = std::max(centre + search, lo);
    // The target is what would follow the last piece naturally; the best match for it makes the
    // smoothest join.
    const std::int64_t best = best_offset(lo, hi, last_offset + hop);
    ready.resize(static_cast<std::size_t>(hop) * width);
    for (int i = 0; i < hop; ++i) {
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t at = static_cast<std::size_t>(i) * width + k;
            // The old tail must be added before the next line replaces it with the fading half of
            // the new piece.
            ready[at] = window[static_cast<std::size_t>(i)] * sample(best + i, k) + tail[at];
            tail[at] = window[static_cast<std::size_t>(hop + i)] * sample(best + hop + i, k);
        }
    }
    ready_taken = 0;
    ready_tempo = tempo;
    last_offset = best;
    // Advances from the ideal position and not from `best`, so search offsets do not add up to
    // drift. At tempo 1.5 and a hop of 720, each step moves 1,080 input frames.
    analysis_pos = analysis_pos + tempo * hop;
    // Keeps both the next reference, from `best + hop`, and the start of the next search range.
    drop_before(std::min(best + hop, nearest(analysis_pos) - search));
}

std::uint32_t TimeStretch::take_ready(float* out, std::uint32_t max_frames)
{
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t frames = ready.size() / width;
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(max_frames, frames - ready_taken));
    if (n == 0)
        return 0;
    std::memcpy(out, ready.data() + static_cast<std::size_t>(ready_taken) * width, n * width * sizeof(float));
    ready_taken += n;
    // `played` counts input frames: 720 taken at tempo 1.5 add 1,080. The tempo is the one the
    // block was made with, as `tempo` may have changed since.
    played += n * ready_tempo;
    if (ready_taken == frames) {
        ready.clear();
        ready_taken = 0;
    }
    return n;
}

void TimeStretch::drop_before(std::int64_t frame)
{
    // Frames that have not arrived cannot be dropped, so `input_start` never passes the end of the
    // input.
    frame = std::min(frame, input_end());
    if (frame <= input_start)
        return;
    const auto count = static_cast<std::size_t>(frame - input_start) * static_cast<std::size_t>(channels);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    input_start = frame;
}

std::int64_t TimeStretch::best_offset(std::int64_t lo, std::int64_t hi, std::int64_t target)
{
    if (lo >= hi)
        return lo;
    const std::int64_t span = hi - lo;
    const auto width = static_cast<std::size_t>(channels);
    // Channels are summed so that they all shift by the same offset and stay aligned.
    const auto mono = [&](std::int64_t frame) {
        float sum = 0;
        const std::size_t at = static_cast<std::size_t>(frame - input_start) * width;
        for (std::size_t k = 0; k < width; ++k)
            sum += input[at + k];
        return sum;
    };
    candidates.resize(static_cast<std::size_t>(span + hop));
    for (std::size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = mono(lo + static_cast<std::int64_t>(i));
    reference.resize(static_cast<std::size_t>(hop));
    for (std::size_t j = 0; j < reference.size(); ++j)
        reference[j] = mono(target + static_cast<std::int64_t>(j));
    const auto score = [&](std::int64_t start, int stride) {
        double dot = 0;
        double energy = 0;
        for (int j = 0; j < hop; j += stride) {
            const double candidate = candidates[static_cast<std::size_t>(start + j)];
            dot += candidate * reference[static_cast<std::size_t>(j)];
            energy += candidate * candidate;
        }
        // Dividing by the candidate's energy keeps loud passages from winning by volume alone. The
        // reference's energy is the same for all candidates and is left out; near silence scores
        // 0.
        return energy > 1e-12 ? dot / std::sqrt(energy) : 0.0;
    };
    // Starting from the expected position means that a tie, as in silence, does not move the
    // piece.
    std::int64_t leader = std::clamp(nearest(analysis_pos), lo, hi) - lo;
    double best_score = score(leader, kCoarseStride);
    for (std::int64_t s = 0; s <= span; s += kCoarseStride) {
        const double value = score(s, kCoarseStride);
        if (value > best_score) {
            best_score = value;
            leader = s;
        }
    }
    const std::int64_t coarse = leader;
    // The coarse score used every third frame and cannot be compared with full scores, so the best
    // is reset.
    best_score = -std::numeric_limits<double>::infinity();
    // Two frames to either side cover the offsets that the stride of 3 skipped. The `max` keeps
    // the start from going below 0.
    for (std::int64_t s = std::max<std::int64_t>(coarse, 2) - 2; s <= std::min(coarse + 2, span); ++s) {
        const double value = score(s, 1);
        if (value > best_score) {
            best_score = value;
            leader = s;
        }
    }
    return lo + leader;
}

}  // namespace quorvel
