/*
 * Keeps pins as text, one to a line, and checks that text strictly when it is read back. The trust
 * decisions load the whole file into a map, change one entry and save the whole map again, so a
 * map from a failed load must not be saved: the pins missing from it would be lost. The maps of
 * the run and their mutex are function-local statics, made on first use and shared by the whole
 * process.
 */
#include "services/smallnet/gemini_pin_store.h"

#include <filesystem>

#include "foundation/ascii.h"
#include "foundation/byte_coding.h"
#include "foundation/failure.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/smallnet/store_file.h"

namespace quorvel::smallnet {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "gemini-known-hosts";
constexpr std::string_view kHeader = "# Quorvel Gemini TOFU SHA-256 certificate fingerprints\n";
constexpr std::string_view kAlgorithm = "sha256";
constexpr std::size_t kFingerprintDigits = 64;
constexpr std::size_t kLongestPort = 5;
constexpr int kHighestPort = 65535;

/// Adds the pin of one line; false when the line is none.
bool read_pin_line(std::string_view line, PinMap& pins)
{
    const std::vector<std::string_view> tokens = split_words(line, kAsciiSpaces);
    if (tokens.size() != 3 || tokens[0] != kAlgorithm || !valid_key(tokens[1]) ||
        !valid_fingerprint(tokens[2]))
        return false;
    // A key that the map already holds makes the line invalid, so two pins for one server fail the
    // load instead of one silently winning.
    return pins.emplace(std::string(tokens[1]), std::string(tokens[2])).second;
}

std::string_view failure_message(ReplaceStep step)
{
    switch (step) {
    case ReplaceStep::Target:
    case ReplaceStep::Directory: return "cannot create Gemini pin directory: ";
    case ReplaceStep::Temporary: return "cannot create temporary Gemini pin store";
    case ReplaceStep::Write: return "cannot write Gemini pin store";
    case ReplaceStep::Rename: return "cannot update Gemini pin store: ";
    }
    return "cannot write Gemini pin store";
}

}  // namespace

// Hex keeps the spaces and colons of a host out of the line format: "::1" becomes "3a3a31", so the
// last colon is the one before the port.
std::string make_key(std::string_view host, int port)
{
    return concat({hex_encode(ascii_lower(host)), ":", std::to_string(port)});
}

bool valid_key(std::string_view key)
{
    const auto halves = split_last(key, ':');
    if (!halves)
        return false;
    const auto& [host, port] = *halves;
    if (host.empty() || host.size() % 2 != 0 || !is_lower_hex(host))
        return false;
    // At most five digits keep the number well within an int before its range is checked.
    if (port.empty() || port.size() > kLongestPort || !all_digits(port))
        return false;
    const int number = leading_int(port);
    return number >= 1 && number <= kHighestPort;
}

bool valid_fingerprint(std::string_view text)
{
    return text.size() == kFingerprintDigits && is_lower_hex(text);
}

// A malformed key gives an empty host rather than a failure.
std::string key_host(std::string_view key)
{
    return hex_decode(split_last(key, ':').value_or(TextHalves{}).before).value_or("");
}

int key_port(std::string_view key)
{
    return leading_int(after_last(key, ':'));
}

std::string pin_file_path(std::string_view dir)
{
    return dir.empty() ? std::string() : (fs::path(dir) / kFileName).string();
}

bool load(const std::string& path, PinMap& pins, std::string* error)
{
    const StoreFile file = read_store_file(path);
    switch (file.outcome) {
    // A store not yet written counts as empty, so the first pin can be saved.
    case StoreFile::Outcome::Missing: return true;
    case StoreFile::Outcome::Uninspectable:
        fail(error, "cannot inspect Gemini pin store: " + file.reason);
        return false;
    case StoreFile::Outcome::Unreadable: fail(error, "cannot read Gemini pin store: " + path); return false;
    case StoreFile::Outcome::Broken: fail(error, "error reading Gemini pin store: " + path); return false;
    case StoreFile::Outcome::Read: break;
    }
    int number = 0;
    for (const std::string_view line : split(file.bytes, '\n')) {
        // Comments and blank lines count too, so the reported number is the line an editor shows.
        ++number;
        if (line.empty() || line.starts_with('#'))
            continue;
        if (!read_pin_line(line, pins)) {
            // Pins from the lines before this one stay in the map.
            fail(error, concat({"invalid Gemini pin store at ", path, " line ", std::to_string(number)}));
            return false;
        }
    }
    return true;
}

bool save(const std::string& path, const PinMap& pins, std::string* error)
{
    std::string text(kHeader);
    // The map is sorted, so equal pins give the same text.
    for (const auto& [key, fingerprint] : pins)
        text += concat({kAlgorithm, " ", key, " ", fingerprint, "\n"});
    const auto failure = replace_file(path, text, FileAccess::OwnerOnly);
    if (failure)
        fail(error, concat({failure_message(failure->step), failure->reason}));
    return !failure;
}

std::map<std::string, std::string, std::less<>>& session_pins()
{
    static std::map<std::string, std::string, std::less<>> pins;
    return pins;
}

std::map<std::string, SessionOverride, std::less<>>& session_overrides()
{
    static std::map<std::string, SessionOverride, std::less<>> overrides;
    return overrides;
}

std::mutex& pin_mutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace quorvel::smallnet
