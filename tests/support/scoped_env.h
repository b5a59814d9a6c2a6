#pragma once

#include <optional>
#include <string>

namespace quorvel::test {

/// Sets an environment variable, or unsets it when given `std::nullopt`, until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    /// Changes the variable again; its first value still comes back.
    void set(const std::optional<std::string>& value) const;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace quorvel::test
