#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "foundation/files.h"

// Sounds for the audio tests: WAV files made here, and files of the other formats that hold a second of
// 440 Hz and then two seconds of a sweep from 500 Hz to 1100 Hz, at 22050 Hz (the FLAC one at 8000 Hz).

namespace quorvel::test {

/// This folder. The compiler may name this file relative to the build tree, which holds the test program.
inline std::filesystem::path fixture_dir()
{
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path() / "fixtures";
    if (here.is_absolute())
        return here;
    std::error_code error;
    for (std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
         dir.has_relative_path(); dir = dir.parent_path())
        if (std::filesystem::is_directory(dir / here, error))
            return dir / here;
    return here;
}

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name)
{
    const FileContents contents = read_file((fixture_dir() / name).string());
    return {contents.bytes.begin(), contents.bytes.end()};
}

/// A sine of `frequency` Hz, the same on every channel.
inline std::vector<float> sine(double frequency, double seconds, int rate, int channels = 1)
{
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(
                    0.5 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return samples;
}

inline void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// A 16-bit PCM WAV file of the samples.
inline std::vector<std::uint8_t> wav_file(std::span<const float> samples, int rate, int channels)
{
    std::vector<std::uint8_t> out;
    const std::uint32_t data_size = static_cast<std::uint32_t>(samples.size() * 2);
    for (const char c : std::string_view("RIFF"))
        out.push_back(static_cast<std::uint8_t>(c));
    put_le(out, 36 + data_size, 4);
    for (const char c : std::string_view("WAVEfmt "))
        out.push_back(static_cast<std::uint8_t>(c));
    put_le(out, 16, 4);
    put_le(out, 1, 2);
    put_le(out, static_cast<std::uint64_t>(channels), 2);
    put_le(out, static_cast<std::uint64_t>(rate), 4);
    put_le(out, static_cast<std::uint64_t>(rate * channels * 2), 4);
    put_le(out, static_cast<std::uint64_t>(channels * 2), 2);
    put_le(out, 16, 2);
    for (const char c : std::string_view("data"))
        out.push_back(static_cast<std::uint8_t>(c));
    put_le(out, data_size, 4);
    for (const float sample : samples)
        put_le(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767.0))), 2);
    return out;
}

/// The frequency of a tone in one channel of interleaved samples, from its rising zero crossings.
inline double measured_frequency(std::span<const float> samples, int rate, int channels = 1)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t i = 1; i < frames; ++i) {
        const float before = samples[(i - 1) * static_cast<std::size_t>(channels)];
        const float after = samples[i * static_cast<std::size_t>(channels)];
        if (before < 0 && after >= 0) {
            const double at = static_cast<double>(i - 1) + before / (before - after);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

}  // namespace quorvel::test
