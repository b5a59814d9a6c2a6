#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace quorvel {

/// The bytes of a regular file, read-only, as the system pages them in: only what is read takes memory,
/// and copies of the pointer share one mapping.
class MappedFile {
public:
    /// Null when the path names no regular file that could be mapped, or an empty one.
    static std::shared_ptr<const MappedFile> open(const std::string& path);

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const std::byte> bytes() const { return {data_, size_}; }

private:
    MappedFile(const std::byte* data, std::size_t size) : data_(data), size_(size) {}

    const std::byte* data_;
    std::size_t size_;
};

}  // namespace quorvel
