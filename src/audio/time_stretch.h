#pragma once

#include <cstdint>
#include <vector>

// Plays audio faster or slower at the same pitch: frames of 30 ms under a Hann window, placed 15 ms apart,
// each taken from where within 10 ms of its nominal place it best continues the last.

namespace quorvel {

/// The caller appends input to `input` as `needed` asks, calls `step`, and takes what is ready. Frame
/// numbers count from the last `reset`.
struct TimeStretch {
    int rate = 0;
    int channels = 0;
    int window_len = 0;  ///< 2 × `hop`.
    int hop = 0;         ///< Output frames of one step.
    int search = 0;      ///< Half the width of the span searched.
    double tempo = 1;    ///< Input frames per output frame.
    std::vector<float> window;

    std::vector<float> input;  ///< Interleaved; its first frame is `input_start`.
    std::int64_t input_start = 0;
    bool primed = false;  ///< Stretching: `tail` holds the falling half of the last frame.
    double analysis_pos = 0;
    std::int64_t last_offset = 0;  ///< Where the last frame placed was taken from.
    std::vector<float> tail;

    std::vector<float> ready;  ///< Made, and not yet taken.
    std::uint32_t ready_taken = 0;
    double ready_tempo = 1;
    double played = 0;  ///< Input frames that the output taken stands for; the caller collects them.

    std::vector<float> candidates;
    std::vector<float> reference;

    /// Sets the geometry for a stream and resets. The buffers get room enough that a steady stream
    /// allocates no more.
    void setup(int stream_rate, int stream_channels);
    /// Forgets all input and output, as after a seek.
    void reset();
    /// Within 0.25 and 4; 1 for anything not above 0.
    void set_tempo(double value);
    /// The input frame up to which `input` must reach before the next `step`.
    std::int64_t needed() const;
    void step();
    /// Copies up to `max_frames` ready frames out, and answers how many.
    std::uint32_t take_ready(float* out, std::uint32_t max_frames);
    void drop_before(std::int64_t frame);
    /// Where in [lo, hi] the next frame best continues the one that would start at `target`.
    std::int64_t best_offset(std::int64_t lo, std::int64_t hi, std::int64_t target);

    /// The input frame after the last one held.
    std::int64_t input_end() const;
    /// Whether input would pass straight through: idle at tempo 1 with nothing held.
    bool passing_through() const;
};

}  // namespace quorvel
