// Reads any bytes as a session file and asks every key in it for every kind of value.

#include "store/session_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The first five calls stand outside any try, so an exception from one of them ends the run as a
// failure. The others may refuse a value with UnreadableSession; each has its own try so that one
// refusal does not skip the next.
void ask_every_kind(const quorvel::SessionValues& values, std::string_view key)
{
    (void)values.all(key);
    (void)values.text(key);
    (void)values.flag(key);
    (void)values.integers(key);
    (void)values.index(key, 4);
    try {
        (void)values.integer(key);
    } catch (const quorvel::UnreadableSession&) {
    }
    try {
        (void)values.id(key);
    } catch (const quorvel::UnreadableSession&) {
    }
    try {
        (void)values.ids(key);
    } catch (const quorvel::UnreadableSession&) {
    }
    try {
        (void)values.number(key);
    } catch (const quorvel::UnreadableSession&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvel::SessionValues values(text);
    std::vector<std::string> keys;
    // Collects the text before the first '=' of each line, or the whole line if it has none. With
    // "a=1\nb" the first line ends at 3 and gives "a"; the second search finds no newline, so the
    // end is clamped to 5, gives "b", and start becomes 6, which stops the loop. Repeated and
    // empty keys are kept.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        keys.emplace_back(line.substr(0, std::min(line.find('='), line.size())));
        start = end + 1;
    }
    for (const std::string& key : keys)
        ask_every_kind(values, key);
    return 0;
}
