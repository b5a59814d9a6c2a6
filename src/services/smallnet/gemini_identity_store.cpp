/*
 * Keeps Gemini client certificates, with their private keys and the scopes they are used for, in
 * one file per directory. Changes run through mutate, which under one lock loads a copy, applies
 * the change and then either rewrites the file or keeps the result in memory. Once a directory has
 * a list in memory, that list stands in for its file for the rest of the run. Looking up an
 * address picks the identity with the longest scope that covers it.
 */
#include "services/smallnet/gemini_identity_store.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "foundation/byte_coding.h"
#include "foundation/failure.h"
#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "foundation/wipe.h"
#include "services/smallnet/gemini_scope.h"
#include "services/smallnet/store_file.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

using Identities = std::vector<GeminiIdentity>;
using Change = std::function<bool(Identities&, std::string*)>;

constexpr std::string_view kFileName = "gemini-identities";
constexpr std::string_view kHeader =
    "; quorvel Gemini identities: client certificates and their PRIVATE KEYS.\n"
    "; Whoever has this file can log in as you. Keep it private.\n";
constexpr std::string_view kMalformed = "malformed identity entry";
constexpr std::string_view kNoSuchIdentity = "no such identity";
constexpr std::size_t kFingerprintDigits = 64;
constexpr std::size_t kFingerprintShown = 16;

// Guards session() and the sequence of load, change and save as a whole. It is not recursive, so
// the helpers called under it do not lock, and a Change must not call a public function that does.
std::mutex& store_mutex()
{
    static std::mutex mutex;
    return mutex;
}

/// The stores of the directories whose changes were kept in memory.
std::map<std::string, Identities, std::less<>>& session()
{
    static std::map<std::string, Identities, std::less<>> stores;
    return stores;
}

// Applied to identities from the file and to new ones alike. The fields name and created may be
// empty.
bool complete(const GeminiIdentity& identity)
{
    return identity.sha256.size() == kFingerprintDigits && is_lower_hex(identity.sha256) &&
           !identity.certificate.empty() && !identity.key.empty();
}

// The last field of an entry passes "))" as close, to end the entry as well.
void field(std::string& out, std::string_view name, std::string_view value, std::string_view close = ")")
{
    out += concat({"  (", name, " "});
    sexpr_append_string(out, value);
    out += close;
    out += '\n';
}

void read_field(GeminiIdentity& identity, const SExpr& element)
{
    if (!element.is_list() || element.children.size() != 2 || !element.children[0].is_atom())
        return;
    const std::string_view name = element.children[0].text;
    const SExpr& value = element.children[1];
    const std::string text = value.is_list() ? std::string() : value.text;
    // Only "use" adds up when repeated; of the others the last one wins. Unknown names are
    // ignored.
    if (name == "use")
        identity.uses.push_back(text);
    else if (name == "sha256")
        identity.sha256 = text;
    else if (name == "name")
        identity.name = text;
    else if (name == "created")
        identity.created = text;
    else if (name == "certificate")
        identity.certificate = text;
    else if (name == "key")
        identity.key = text;
}

bool is_entry(const SExpr& form)
{
    return form.is_list() && !form.children.empty() && form.children[0].is_atom() &&
           form.children[0].text == "identity";
}

std::string store_path(std::string_view dir)
{
    return dir.empty() ? std::string() : (fs::path(dir) / kFileName).string();
}

bool load(std::string_view dir, Identities& identities, std::string* error)
{
    identities.clear();
    // Memory comes first, since the file lacks the changes kept there.
    if (const auto kept = session().find(dir); kept != session().end()) {
        identities = kept->second;
        return true;
    }
    const std::string path = store_path(dir);
    if (path.empty())
        return true;
    smallnet::StoreFile file = smallnet::read_store_file(path);
    // Declared after file, so it is destroyed first, while the bytes it has to wipe still exist.
    // It covers the early returns below too.
    const WipedOnExit read_keys(file.bytes);
    switch (file.outcome) {
    // No file means an empty store, not a failure, so that the first identity can be added.
    case smallnet::StoreFile::Outcome::Missing: return true;
    case smallnet::StoreFile::Outcome::Uninspectable:
        fail(error, "cannot inspect the identity store: " + file.reason);
        return false;
    case smallnet::StoreFile::Outcome::Unreadable:
    case smallnet::StoreFile::Outcome::Broken:
        fail(error, "cannot read the identity store " + path);
        return false;
    case smallnet::StoreFile::Outcome::Read: break;
    }
    std::string reason;
    auto parsed = gemini_identities_parse(file.bytes, &reason);
    if (!parsed) {
        fail(error, concat({path, ": ", reason}));
        return false;
    }
    identities = std::move(*parsed);
    // Not a field of the file: being read from it is what makes an identity saved.
    for (GeminiIdentity& identity : identities)
        identity.saved = true;
    return true;
}

bool save(std::string_view dir, const Identities& identities, std::string* error)
{
    const std::string path = store_path(dir);
    std::string text = gemini_identities_serialize(identities);
    const WipedOnExit written_keys(text);
    // OwnerOnly because the text holds private keys.
    const auto failure = replace_file(path, text, FileAccess::OwnerOnly);
    if (failure)
        fail(error, smallnet::state_store_failure(*failure, "identity store"));
    return !failure;
}

bool mutate(std::string_view dir, bool persist, std::string* error, const Change& change)
{
    const std::scoped_lock lock(store_mutex());
    Identities identities;
    // The change works on a copy, so a refusal leaves both file and memory as they were.
    if (!load(dir, identities, error) || !change(identities, error))
        return false;
    // Once a directory is in session(), a change with persist set stays in memory too. Writing the
    // list would put identities into the file that were added for memory only.
    if (persist && !session().contains(dir))
        return save(dir, identities, error);
    // The first such change puts the whole list here, including the identities read from the file.
    session().insert_or_assign(std::string(dir), std::move(identities));
    return true;
}

GeminiIdentity* find_identity(Identities& identities, std::string_view sha256)
{
    const auto found = std::ranges::find(identities, sha256, &GeminiIdentity::sha256);
    return found == identities.end() ? nullptr : &*found;
}

/// A change to the identity of a fingerprint, which must be there.
Change on_identity(std::string_view sha256, std::function<void(GeminiIdentity&)> edit)
{
    // sha256 is captured as a view, so the Change must not outlive the caller's string; mutate
    // runs it before returning.
    return [sha256, edit = std::move(edit)](Identities& identities, std::string* error) {
        GeminiIdentity* identity = find_identity(identities, sha256);
        if (!identity) {
            fail(error, std::string(kNoSuchIdentity));
            return false;
        }
        edit(*identity);
        return true;
    };
}

std::size_t covering_length(const GeminiIdentity& identity, std::string_view address)
{
    return gemini_identity_scope_for(identity, address).size();
}

}  // namespace

std::string gemini_identities_serialize(const std::vector<GeminiIdentity>& identities)
{
    std::string text(kHeader);
    for (const GeminiIdentity& identity : identities) {
        text += "(identity\n";
        field(text, "sha256", identity.sha256);
        field(text, "name", identity.name);
        field(text, "created", identity.created);
        for (const std::string& scope : identity.uses)
            field(text, "use", scope);
        field(text, "certificate", identity.certificate);
        field(text, "key", identity.key, "))");
    }
    return text;
}

std::optional<std::vector<GeminiIdentity>> gemini_identities_parse(std::string_view text, std::string* error)
{
    SExprParser parser{text};
    Identities identities;
    while (parser.skip_to_next_form()) {
        const SExpr form = parser.parse_one();
        if (!is_entry(form))
            continue;
        GeminiIdentity identity;
        for (const SExpr& element : form.arguments())
            read_field(identity, element);
        // Forms of another kind are skipped, but a broken identity refuses the whole text: if it
        // were just left out, the next save would drop it from the file.
        if (form.children.size() < 2 || !complete(identity)) {
            fail(error, std::string(kMalformed));
            return std::nullopt;
        }
        // Fingerprints must be unique, as find_identity stops at the first. The message shows 16
        // of the 64 digits.
        if (find_identity(identities, identity.sha256)) {
            fail(error, concat({"identity ", std::string_view(identity.sha256).substr(0, kFingerprintShown),
                                "\u2026 listed twice"}));
            return std::nullopt;
        }
        identities.push_back(std::move(identity));
    }
    return identities;
}

std::vector<GeminiIdentity> gemini_identities_list(std::string_view dir, std::string* error)
{
    const std::scoped_lock lock(store_mutex());
    Identities identities;
    if (!load(dir, identities, error))
        identities.clear();
    return identities;
}

std::string gemini_identity_scope_for(const GeminiIdentity& identity, std::string_view address)
{
    const std::string* kept = nullptr;
    for (const std::string& scope : identity.uses) {
        // Strictly longer, so the first of equally long scopes stays.
        if ((!kept || scope.size() > kept->size()) && gemini_scope_covers(scope, address))
            kept = &scope;
    }
    return kept ? *kept : std::string();
}

const GeminiIdentity* gemini_identity_for(const std::vector<GeminiIdentity>& identities,
                                          std::string_view address)
{
    const GeminiIdentity* chosen = nullptr;
    std::size_t longest = 0;
    for (const GeminiIdentity& identity : identities) {
        // Starting from 0 rules out identities without a covering scope. With lengths 20, 0 and 31
        // the third is chosen; on a tie the earlier one stays. The pointer leads into the caller's
        // vector.
        if (const std::size_t length = covering_length(identity, address); length > longest) {
            chosen = &identity;
            longest = length;
        }
    }
    return chosen;
}

std::optional<GeminiIdentity> gemini_identity_for_url(std::string_view dir, std::string_view address)
{
    const std::scoped_lock lock(store_mutex());
    Identities identities;
    // A store that cannot be read counts as having no identity, and the reason is dropped.
    if (!load(dir, identities, nullptr))
        return std::nullopt;
    const GeminiIdentity* chosen = gemini_identity_for(identities, address);
    // A copy, because chosen points into the local list.
    return chosen ? std::optional(*chosen) : std::nullopt;
}

bool gemini_identity_add(std::string_view dir, bool persist, GeminiIdentity identity, std::string* error)
{
    if (!complete(identity)) {
        fail(error, "incomplete identity");
        return false;
    }
    return mutate(dir, persist, error, [&](Identities& identities, std::string* reason) {
        if (find_identity(identities, identity.sha256)) {
            fail(reason, "this certificate is already an identity");
            return false;
        }
        // The same choice that mutate is about to make, taken before it touches session(). An
        // identity added to a directory already in memory is thus marked unsaved even with persist
        // set.
        identity.saved = persist && !dir.empty() && !session().contains(dir);
        identities.push_back(std::move(identity));
        return true;
    });
}

bool gemini_identity_remove(std::string_view dir, bool persist, std::string_view sha256, std::string* error)
{
    return mutate(dir, persist, error, [&](Identities& identities, std::string* reason) {
        const auto found = std::ranges::find(identities, sha256, &GeminiIdentity::sha256);
        if (found == identities.end()) {
            fail(reason, std::string(kNoSuchIdentity));
            return false;
        }
        identities.erase(found);
        return true;
    });
}

bool gemini_identity_rename(std::string_view dir, bool persist, std::string_view sha256,
                            std::string_view name, std::string* error)
{
    return mutate(dir, persist, error,
                  on_identity(sha256, [&](GeminiIdentity& identity) { identity.name = name; }));
}

bool gemini_identity_use(std::string_view dir, bool persist, std::string_view sha256,
                         std::string_view address, std::string* error)
{
    const std::string scope = gemini_scope_of_page(address);
    if (scope.empty()) {
        fail(error, "not a gemini:// address");
        return false;
    }
    return mutate(dir, persist, error, [&](Identities& identities, std::string* reason) {
        // Checked first, as the pointer found below is used without a test.
        if (!find_identity(identities, sha256)) {
            fail(reason, std::string(kNoSuchIdentity));
            return false;
        }
        // Taken from all identities, the chosen one included, so that the scope has one owner and
        // is not listed twice. Other scopes that cover the page stay, and the longest decides.
        for (GeminiIdentity& identity : identities)
            std::erase(identity.uses, scope);
        GeminiIdentity& chosen = *find_identity(identities, sha256);
        chosen.uses.push_back(scope);
        std::ranges::sort(chosen.uses);
        return true;
    });
}

bool gemini_identity_drop_scope(std::string_view dir, bool persist, std::string_view sha256,
                                std::string_view scope, std::string* error)
{
    // Drops the exact scope only. If the identity does not have it, that is no error, and the
    // store is still written or kept.
    return mutate(dir, persist, error,
                  on_identity(sha256, [&](GeminiIdentity& identity) { std::erase(identity.uses, scope); }));
}

bool gemini_identity_stop_using(std::string_view dir, bool persist, std::string_view address,
                                std::string* error)
{
    return mutate(dir, persist, error, [&](Identities& identities, std::string*) {
        // Unlike dropping one scope, this takes every covering scope from every identity; if a
        // shorter one were left, gemini_identity_for would fall back to it. It is no error if
        // nothing matches.
        for (GeminiIdentity& identity : identities)
            std::erase_if(identity.uses,
                          [&](const std::string& scope) { return gemini_scope_covers(scope, address); });
        return true;
    });
}

}  // namespace quorvel
