/*
 * Decides whether a server's certificate is accepted by comparing its fingerprint with the pin in
 * force. A refused check can hand out a record of what it saw; after the person's review that
 * record comes back through the approve or replace function, which reads the store afresh and
 * refuses if the pins no longer agree with it. The lock is held from reading the store to writing
 * it, so no two decisions in this process overlap. Trust for the run is kept per state directory.
 */
#include "services/smallnet/gemini_trust.h"

#include <map>
#include <mutex>
#include <optional>

#include "foundation/failure.h"
#include "foundation/text.h"
#include "services/smallnet/gemini_pin_store.h"

namespace quorvel {
namespace {

using namespace smallnet;

constexpr std::size_t kLongestHost = 255;
constexpr int kHighestPort = 65535;

constexpr std::string_view kStoreMoved =
    "Gemini pin store changed since session-only approval; review the trust store before reconnecting";
constexpr std::string_view kPinMoved = "Gemini certificate pin changed since review; reload the page";
constexpr std::string_view kNoDirectory = "no state directory for Gemini TOFU pins";

// These bounds yield only keys that valid_key accepts, so a pin saved here can be loaded again.
bool valid_server(std::string_view host, int port)
{
    return !host.empty() && host.size() <= kLongestHost && port >= 1 && port <= kHighestPort;
}

enum class PinKind { Saved, Session };

/// The fingerprint that a certificate must have; none on first contact.
struct PinInForce {
    // Points into the Store or the maps of the run, so it is good only while the lock is held and
    // the entry stays.
    const std::string* fingerprint = nullptr;
    PinKind kind = PinKind::Saved;
};

/// What every decision reads, taken under the lock.
struct Store {
    std::string_view dir;
    std::string key;
    std::string session_key;
    // Holds the pins of all servers, not just this one, because a save writes the whole map.
    PinMap file;

    const std::string* file_pin() const
    {
        const auto found = file.find(key);
        return found == file.end() ? nullptr : &found->second;
    }

    const std::string* session_pin() const
    {
        const auto found = session_pins().find(session_key);
        return found == session_pins().end() ? nullptr : &found->second;
    }

    const SessionOverride* session_override() const
    {
        const auto found = session_overrides().find(session_key);
        return found == session_overrides().end() ? nullptr : &found->second;
    }

    /// The override in force, if it still rests on the pin of the file.
    bool override_still_holds(const SessionOverride& override) const
    {
        const std::string* pin = file_pin();
        return pin && *pin == override.saved;
    }

    /// Pins a fingerprint in the file, and for the run too once that worked.
    bool pin(std::string_view fingerprint, std::string* error)
    {
        file[key] = fingerprint;
        if (!save(pin_file_path(dir), file, error))
            return false;
        // This copy still pins the server if its line later vanishes from the file, so the next
        // visit is no first contact.
        session_pins()[session_key] = fingerprint;
        return true;
    }
};

// With no directory the file map stays empty and trust for the run alone decides. A file that
// fails to load stops the decision, since a missing pin would look like a first contact.
std::optional<Store> open_store(std::string_view dir, std::string_view host, int port, std::string* error)
{
    Store store{.dir = dir, .key = make_key(host, port)};
    store.session_key = concat({dir, "\n", store.key});
    if (!dir.empty() && !load(pin_file_path(dir), store.file, error))
        return std::nullopt;
    return store;
}

/// A replacement for this run comes first, then the file, then trust for this run. Nothing when the file
/// no longer holds the pin that a replacement for this run rests on.
std::optional<PinInForce> pin_in_force(const Store& store, std::string* error)
{
    if (const SessionOverride* override = store.session_override()) {
        if (!store.override_still_holds(*override)) {
            fail(error, kStoreMoved);
            return std::nullopt;
        }
        // Counts as Saved because a pin of the file lies beneath it, which a later replacement
        // must deal with.
        return PinInForce{&override->approved, PinKind::Saved};
    }
    if (const std::string* pin = store.file_pin())
        return PinInForce{pin, PinKind::Saved};
    // The fingerprint may be null here: a result without one means first contact, while no result
    // at all means refusal.
    return PinInForce{store.session_pin(), PinKind::Session};
}

bool report_change(std::string_view host, int port, std::string_view pinned, std::string_view presented,
                   PinKind kind, std::string* error, GeminiCertificateChange* change)
{
    // The texts are copied, as the pin may belong to a Store that ends with the check.
    if (change)
        *change = {std::string(host), port, std::string(pinned), std::string(presented)};
    const std::string_view ending =
        kind == PinKind::Saved ? ". Review both fingerprints before approving a replacement."
                               : ". Review both fingerprints before approving a session replacement.";
    fail(error, concat({"Gemini certificate CHANGED for ", host, ":", std::to_string(port),
                        "; saved SHA-256 ", pinned, ", received ", presented, ending}));
    return false;
}

bool report_first_contact(std::string_view host, int port, std::string_view fingerprint, std::string* error,
                          GeminiCertificateFirstUse& first_use)
{
    first_use = {std::string(host), port, std::string(fingerprint)};
    fail(error, concat({"Gemini FIRST CONTACT for ", host, ":", std::to_string(port), "; presented SHA-256 ",
                        fingerprint, ". Verify this fingerprint before trusting the server."}));
    return false;
}

/// Trust that the person already gave for this fingerprint, or a refusal when another one holds.
std::optional<bool> earlier_trust(const Store& store, std::string_view fingerprint, std::string* error)
{
    const std::string* pin = store.file_pin();
    if (!pin)
        pin = store.session_pin();
    if (!pin)
        return std::nullopt;
    if (*pin != fingerprint)
        fail(error, "Gemini certificate was pinned differently since first-use review");
    return *pin == fingerprint;
}

bool trust_first_use(Store& store, bool persist, std::string_view fingerprint, std::string* error)
{
    if (!persist) {
        session_pins()[store.session_key] = fingerprint;
        return true;
    }
    if (store.dir.empty()) {
        fail(error, kNoDirectory);
        return false;
    }
    return store.pin(fingerprint, error);
}

}  // namespace

bool gemini_tofu_check(std::string_view dir, bool persist, std::string_view host, int port,
                       std::string_view fingerprint, std::string* error, GeminiCertificateChange* change,
                       GeminiCertificateFirstUse* first_use)
{
    // Cleared before any return, so a refusal for another reason leaves no old record to approve.
    if (change)
        *change = {};
    if (first_use)
        *first_use = {};
    if (!valid_server(host, port) || !valid_fingerprint(fingerprint)) {
        fail(error, "invalid Gemini host, port or certificate fingerprint");
        return false;
    }
    const std::scoped_lock lock(pin_mutex());
    auto store = open_store(dir, host, port, error);
    if (!store)
        return false;

    const auto in_force = pin_in_force(*store, error);
    if (!in_force)
        return false;
    if (const std::string* pin = in_force->fingerprint)
        return *pin == fingerprint ||
               report_change(host, port, *pin, fingerprint, in_force->kind, error, change);

    // Refused before the person is asked, as their approval could not be stored.
    if (persist && dir.empty()) {
        fail(error, kNoDirectory);
        return false;
    }
    // A caller that passes no first_use trusts the certificate at once; one that passes it gets a
    // refusal and the record to review.
    if (first_use)
        return report_first_contact(host, port, fingerprint, error, *first_use);
    return trust_first_use(*store, persist, fingerprint, error);
}

bool gemini_tofu_approve_first_use(std::string_view dir, bool persist,
                                   const GeminiCertificateFirstUse& first_use, std::string* error)
{
    if (!valid_server(first_use.host, first_use.port) || !valid_fingerprint(first_use.fingerprint)) {
        fail(error, "invalid Gemini first-use certificate fingerprint");
        return false;
    }
    const std::scoped_lock lock(pin_mutex());
    auto store = open_store(dir, first_use.host, first_use.port, error);
    if (!store)
        return false;
    if (const auto earlier = earlier_trust(*store, first_use.fingerprint, error))
        return *earlier;
    return trust_first_use(*store, persist, first_use.fingerprint, error);
}

bool gemini_tofu_replace(std::string_view dir, bool persist, const GeminiCertificateChange& change,
                         std::string* error)
{
    if (!valid_server(change.host, change.port) || !valid_fingerprint(change.pinned) ||
        !valid_fingerprint(change.presented) || change.pinned == change.presented) {
        fail(error, "invalid Gemini certificate replacement");
        return false;
    }
    const std::scoped_lock lock(pin_mutex());
    auto store = open_store(dir, change.host, change.port, error);
    if (!store)
        return false;

    const auto in_force = pin_in_force(*store, error);
    if (!in_force)
        return false;
    if (in_force->kind == PinKind::Session) {
        // Only trust for this run stands: it moves to the new certificate, and into the file if it may.
        if (!in_force->fingerprint || *in_force->fingerprint != change.pinned) {
            fail(error, kPinMoved);
            return false;
        }
        if (persist)
            return trust_first_use(*store, persist, change.presented, error);
        session_pins()[store->session_key] = change.presented;
        return true;
    }
    // Saved means that the file holds a pin, directly or under an override that still rests on it,
    // so neither this pointer nor file_pin() is null below, and the directory is not empty.
    if (*in_force->fingerprint != change.pinned) {
        fail(error, kPinMoved);
        return false;
    }
    if (!persist) {
        // The new override rests on the pin of the file, not on the earlier approval: with A in
        // the file and B approved, accepting C stores {A, C}.
        session_overrides()[store->session_key] = {*store->file_pin(), change.presented};
        return true;
    }
    if (!store->pin(change.presented, error))
        return false;
    // An override left behind would outrank the new pin of the file: with {A, B} left and C now
    // saved, each later check would be refused.
    session_overrides().erase(store->session_key);
    return true;
}

bool gemini_tofu_forget(std::string_view dir, bool persist, std::string_view host, int port,
                        std::string* error)
{
    if (!valid_server(host, port)) {
        fail(error, "invalid Gemini host or port");
        return false;
    }
    const std::scoped_lock lock(pin_mutex());
    const std::string key = make_key(host, port);
    const std::string session_key = concat({dir, "\n", key});
    // Trust for the run goes first and stays gone even when the file cannot be read or changed.
    // The copy of a saved pin must go too, or it would still pin the server once its line is
    // removed.
    session_pins().erase(session_key);
    session_overrides().erase(session_key);
    if (dir.empty())
        return true;

    PinMap file;
    const std::string path = pin_file_path(dir);
    if (!load(path, file, error))
        return false;
    if (!file.contains(key))
        return true;
    if (!persist) {
        fail(error, "--no-save: the saved pin stays in the store");
        return false;
    }
    file.erase(key);
    return save(path, file, error);
}

std::vector<GeminiPin> gemini_tofu_list(std::string_view dir, std::string* error)
{
    const std::scoped_lock lock(pin_mutex());
    PinMap file;
    // A failed load may have added the pins before the bad line; they are dropped, and the rows of
    // this run are still listed beside the error.
    if (!dir.empty() && !load(pin_file_path(dir), file, error))
        file.clear();

    // One row per pin key, so file, override and session trust for a server merge, and the list
    // comes out in key order.
    std::map<std::string, GeminiPin, std::less<>> rows;
    for (const auto& [key, fingerprint] : file)
        rows[key] = {key_host(key), key_port(key), fingerprint, true};

    const std::string prefix = concat({dir, "\n"});
    const auto key_in_dir = [&](std::string_view session_key) -> std::optional<std::string_view> {
        // The rest must be a well-formed key, as a directory name may itself hold a line feed:
        // listing "a", an entry of the directory "a", line feed, "b" leaves more than a key and is
        // passed over.
        const auto key = strip_prefix(session_key, prefix);
        return key && valid_key(*key) ? key : std::nullopt;
    };
    for (const auto& [session_key, override] : session_overrides()) {
        const auto key = key_in_dir(session_key);
        if (!key)
            continue;
        GeminiPin& row = rows[std::string(*key)];
        // An override that approves the very pin the file holds leaves the file's row as it is;
        // without such a row, the new empty one is filled.
        if (row.fingerprint != override.approved)
            row = {key_host(*key), key_port(*key), override.approved, false};
    }
    for (const auto& [session_key, fingerprint] : session_pins()) {
        // Pins saved in this run also have a copy here, so a row that exists already wins.
        if (const auto key = key_in_dir(session_key); key && !rows.contains(*key))
            rows[std::string(*key)] = {key_host(*key), key_port(*key), fingerprint, false};
    }

    std::vector<GeminiPin> pins;
    pins.reserve(rows.size());
    for (auto& [key, row] : rows)
        pins.push_back(std::move(row));
    return pins;
}

}  // namespace quorvel
