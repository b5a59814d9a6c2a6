/*
 * Swaps an environment variable on construction and puts its first state back on destruction,
 * unset included.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace quorvel::test {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
{
    // Copied at once, since the `setenv` below may invalidate the pointer that `getenv` gave.
    if (const char* previous = std::getenv(name))
        previous_ = previous;
    set(value);
}

ScopedEnv::~ScopedEnv()
{
    set(previous_);
}

void ScopedEnv::set(const std::optional<std::string>& value) const
{
    if (value)
        ::setenv(name_.c_str(), value->c_str(), /*replace=*/1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace quorvel::test
