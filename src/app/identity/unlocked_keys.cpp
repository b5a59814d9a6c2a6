/*
 * Keeps secrets in a map by public key and wipes each one before its entry goes.
 */
#include "app/identity/unlocked_keys.h"

#include <utility>

#include "foundation/wipe.h"

namespace quorvel::app {

UnlockedKeys::~UnlockedKeys()
{
    for (auto& [pubkey, secret] : secrets_)
        wipe_text(secret);
}

bool UnlockedKeys::contains(std::string_view pubkey) const
{
    return secrets_.contains(pubkey);
}

const std::string* UnlockedKeys::find(std::string_view pubkey) const
{
    // The pointer stays valid until the account's secret is replaced or forgotten.
    const auto found = secrets_.find(pubkey);
    return found == secrets_.end() ? nullptr : &found->second;
}

void UnlockedKeys::keep(const std::string& pubkey, std::string& secret)
{
    // emplace leaves an existing entry alone, so the earlier secret has to go first.
    forget(pubkey);
    secrets_.emplace(pubkey, std::move(secret));
    // A string that has been moved from may still hold its characters, above all a short one.
    wipe_text(secret);
}

void UnlockedKeys::forget(std::string_view pubkey)
{
    const auto found = secrets_.find(pubkey);
    if (found == secrets_.end())
        return;
    wipe_text(found->second);
    secrets_.erase(found);
}

std::vector<std::string> UnlockedKeys::pubkeys() const
{
    std::vector<std::string> keys;
    keys.reserve(secrets_.size());
    for (const auto& [pubkey, secret] : secrets_)
        keys.push_back(pubkey);
    return keys;
}

}  // namespace quorvel::app
