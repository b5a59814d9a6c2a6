#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::app {

/// The secret keys unlocked for this run, by public key. A secret is wiped whenever it goes.
class UnlockedKeys {
public:
    UnlockedKeys() = default;
    UnlockedKeys(const UnlockedKeys&) = delete;
    UnlockedKeys& operator=(const UnlockedKeys&) = delete;
    ~UnlockedKeys();

    bool contains(std::string_view pubkey) const;

    /// The secret of an account, or null.
    const std::string* find(std::string_view pubkey) const;

    /// Takes the secret over, leaving `secret` empty; an earlier one of the account is wiped.
    void keep(const std::string& pubkey, std::string& secret);

    void forget(std::string_view pubkey);

    /// The public keys, never the secrets.
    std::vector<std::string> pubkeys() const;

private:
    std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace quorvel::app
