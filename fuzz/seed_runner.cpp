// Runs an entry point over the files it is given, or over every file below the folders it is given, as the
// fuzzer runs it over its corpus. The ordinary build makes each entry point this way, so that a change that
// breaks one fails the build, and a seed that has come to crash it fails the tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const fs::path& place, std::error_code& error)
{
    if (!fs::is_directory(place, error))
        return {place};
    std::vector<fs::path> files;
    for (auto entry = fs::recursive_directory_iterator(place, error); !error && entry != fs::end(entry);
         entry.increment(error))
        if (entry->is_regular_file(error))
            files.push_back(entry->path());
    // The order of a folder's listing is the file system's; a sorted one makes a failure repeat.
    std::sort(files.begin(), files.end());
    return files;
}

bool run_one(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "seed_runner: cannot read %s\n", file.c_str());
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::size_t count = 0;
    for (int argument = 1; argument < argc; ++argument) {
        std::error_code error;
        for (const fs::path& file : inputs_in(argv[argument], error)) {
            if (!run_one(file))
                return 1;
            ++count;
        }
        if (error) {
            std::fprintf(stderr, "seed_runner: cannot list %s: %s\n", argv[argument],
                         error.message().c_str());
            return 1;
        }
    }
    std::printf("seed_runner: %zu inputs\n", count);
    return count == 0 ? 1 : 0;
}
