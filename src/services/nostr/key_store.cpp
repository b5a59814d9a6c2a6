/*
 * Keeps signing keys as S-expressions in one file. Listing, putting and removing share a mutex and
 * read the file through nostr_keys_parse; a change then edits the list in memory and replaces the
 * file with the text of nostr_keys_serialize. A load that fails ends the change before anything is
 * written. Because the list can hold plain secrets, a change wipes what it loaded once the file
 * has been written or the write has failed.
 */
#include "services/nostr/key_store.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <mutex>

#include "foundation/byte_coding.h"
#include "foundation/failure.h"
#include "foundation/files.h"
#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "foundation/wipe.h"
#include "services/smallnet/store_file.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "nostr-keys";
constexpr std::size_t kPublicKeyDigits = 64;
constexpr std::size_t kShownDigits = 16;

constexpr std::string_view kHeader = "; quorvel Nostr signing keys: NIP-49 encrypted (ncryptsec), each\n"
                                     "; opened by its password, or a plain nsec for a key kept without one\n"
                                     "; (anyone who reads an nsec can post as that account). Without this\n"
                                     "; file the accounts are lost. Keep a backup somewhere safe.\n";

// One lock for all directories, held from load to save. Were it released between them, two puts
// could each write a file that lacks the other's key.
std::mutex store_mutex;

std::string store_path(const std::string& directory)
{
    return (fs::path(directory) / kFileName).string();
}

// Exactly one form of the secret must be present: an entry with both ncryptsec and nsec is
// refused, and so is one with neither. Only the prefix of the secret is tested, not its checksum,
// and `created` is not tested at all.
bool well_formed(const NostrKey& key)
{
    const bool encrypted = key.ncryptsec.size() >= 10 && key.ncryptsec.starts_with("ncryptsec1");
    const bool plain = key.nsec.size() >= 5 && key.nsec.starts_with("nsec1");
    return key.pubkey.size() == kPublicKeyDigits && is_lower_hex(key.pubkey) &&
           ((encrypted && key.nsec.empty()) || (plain && key.ncryptsec.empty()));
}

// The parsed tree holds its own copies of each nsec, at any depth, so wiping the file's text alone
// would leave them in memory.
void wipe_tree(SExpr& expr)
{
    wipe_bytes(expr.text);
    for (SExpr& child : expr.children)
        wipe_tree(child);
}

/// The fields of one "key" list; other elements and names are passed over.
NostrKey read_entry(const SExpr& entry)
{
    NostrKey key;
    for (const SExpr& field : entry.arguments()) {
        // A field is a list of exactly two elements, a name and its value, such as (created
        // "today").
        if (!field.is_list() || field.children.size() != 2 || !field.children[0].is_atom())
            continue;
        const std::string_view name = field.children[0].text;
        std::string* slot = name == "pubkey"      ? &key.pubkey
                            : name == "created"   ? &key.created
                            : name == "ncryptsec" ? &key.ncryptsec
                            : name == "nsec"      ? &key.nsec
                                                  : nullptr;
        const SExpr& value = field.children[1];
        // A later field of the same name replaces an earlier one. A list in place of a value
        // empties the slot, which makes well_formed refuse the entry if the slot was its public
        // key or its only secret.
        if (slot)
            *slot = value.is_list() ? std::string() : value.text;
    }
    return key;
}

bool load(const std::string& directory, std::vector<NostrKey>& keys, std::string* error)
{
    keys.clear();
    const std::string path = store_path(directory);
    FileContents file = read_file(path);
    // No file yet means an empty store, so the first put can create it. Other read failures are
    // errors, because treating them as empty would let the next save replace keys that are still
    // there.
    if (file.status == ReadStatus::Missing)
        return true;
    const WipedOnExit wiped(file.bytes);
    if (!file)
        return fail(error, "cannot read " + path);
    std::string reason;
    std::optional<std::vector<NostrKey>> read = nostr_keys_parse(file.bytes, &reason);
    if (!read)
        return fail(error, concat({path, ": ", reason}));
    keys = std::move(*read);
    return true;
}

bool save(const std::string& directory, const std::vector<NostrKey>& keys, std::string* error)
{
    const std::string path = store_path(directory);
    std::string text = nostr_keys_serialize(keys);
    const WipedOnExit wiped(text);
    const auto failure = replace_file(path, text, FileAccess::OwnerOnly);
    if (failure)
        return fail(error, smallnet::state_store_failure(*failure, "key store"));
    return true;
}

void wipe_secrets(std::vector<NostrKey>& keys)
{
    for (NostrKey& key : keys)
        wipe_bytes(key.nsec);
}

}  // namespace

std::vector<NostrKey> nostr_keys_list(const std::string& directory, std::string* error)
{
    std::vector<NostrKey> keys;
    // Listing without a directory is simply empty and sets no error, unlike put and remove, which
    // report it.
    if (directory.empty())
        return keys;
    const std::scoped_lock lock(store_mutex);
    // The result can be ignored because load clears the list first and fills it only on success.
    load(directory, keys, error);
    return keys;
}

bool nostr_keys_put(const std::string& directory, NostrKey key, std::string* error)
{
    if (directory.empty()) {
        fail(error, "no state directory to keep the key in");
        return false;
    }
    // This must come before the write: one malformed entry in the file makes nostr_keys_parse
    // refuse all of it, and with it every later load.
    if (!well_formed(key)) {
        fail(error, "malformed key");
        return false;
    }
    const std::scoped_lock lock(store_mutex);
    std::vector<NostrKey> keys;
    if (!load(directory, keys, error))
        return false;
    const auto same = std::ranges::find(keys, key.pubkey, &NostrKey::pubkey);
    if (same != keys.end()) {
        // The old secret is wiped by hand, as the assignment may release its memory uncleared. The
        // new record replaces all fields, `created` included, but keeps the old position.
        wipe_bytes(same->nsec);
        *same = std::move(key);
    } else {
        keys.push_back(std::move(key));
    }
    // The outcome is held so that the secrets are wiped whether or not the save worked.
    const bool saved = save(directory, keys, error);
    wipe_secrets(keys);
    return saved;
}

bool nostr_keys_remove(const std::string& directory, std::string_view pubkey, std::string* error)
{
    if (directory.empty()) {
        fail(error, "no state directory");
        return false;
    }
    const std::scoped_lock lock(store_mutex);
    std::vector<NostrKey> keys;
    if (!load(directory, keys, error))
        return false;
    // Wiping has to precede the erase, which destroys the matching entries without clearing them.
    for (NostrKey& key : keys) {
        if (key.pubkey == pubkey)
            wipe_bytes(key.nsec);
    }
    // With nothing erased the file is left as it was and the call fails.
    if (std::erase_if(keys, [pubkey](const NostrKey& key) { return key.pubkey == pubkey; }) == 0) {
        wipe_secrets(keys);
        fail(error, "no such key");
        return false;
    }
    const bool saved = save(directory, keys, error);
    wipe_secrets(keys);
    return saved;
}

std::optional<std::vector<NostrKey>> nostr_keys_parse(std::string_view text, std::string* error)
{
    std::vector<SExpr> forms = sexpr_parse_all(text);
    std::vector<NostrKey> keys;
    // A refusal is remembered and not returned at once, so that the tree is wiped below in this
    // case as well.
    std::optional<std::string> refusal;
    for (const SExpr& form : forms) {
        // Other forms are passed over without an error, but they do not reach the list, so the
        // next save drops them from the file.
        if (form.head() != "key")
            continue;
        NostrKey key = read_entry(form);
        if (form.arguments().empty() || !well_formed(key)) {
            refusal = "malformed key entry";
            break;
        }
        // Two entries for one public key are refused because put and remove look a key up by it,
        // and neither entry could be preferred.
        if (std::ranges::find(keys, key.pubkey, &NostrKey::pubkey) != keys.end()) {
            refusal =
                concat({"key ", std::string_view(key.pubkey).substr(0, kShownDigits), "… listed twice"});
            break;
        }
        keys.push_back(std::move(key));
    }
    for (SExpr& form : forms)
        wipe_tree(form);
    if (!refusal)
        return keys;
    wipe_secrets(keys);
    if (error)
        *error = *refusal;
    return std::nullopt;
}

// Writes the fields in the shape that read_entry expects. An entry gets its ncryptsec if there is
// one and its nsec otherwise; for a well-formed key, which has only one of them, nothing is lost.
std::string nostr_keys_serialize(const std::vector<NostrKey>& keys)
{
    std::string out(kHeader);
    for (const NostrKey& key : keys) {
        out += "(key\n  (pubkey ";
        sexpr_append_string(out, key.pubkey);
        out += ")\n  (created ";
        sexpr_append_string(out, key.created);
        out += ")\n  ";
        if (!key.ncryptsec.empty()) {
            out += "(ncryptsec ";
            sexpr_append_string(out, key.ncryptsec);
        } else {
            out += "(nsec ";
            sexpr_append_string(out, key.nsec);
        }
        out += "))\n";
    }
    return out;
}

}  // namespace quorvel
