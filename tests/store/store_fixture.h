#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/scoped_full_disk.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {

using Texts = std::vector<std::string>;

/// A test with user directories of its own.
class StoreFixture : public testing::Test {
protected:
    /// More than a full disk has room for.
    static std::string too_much() { return std::string(test::ScopedFullDisk::kRoom + 1, 'x'); }

    /// Runs `action` while not even root can read the file, and then puts the file back.
    template <typename Action>
    void while_unreadable(const std::string& relative, Action action) const
    {
        const std::string path = dirs.path(relative);
        std::filesystem::rename(path, path + ".aside");
        std::filesystem::create_symlink(path, path);
        action();
        std::filesystem::remove(path);
        std::filesystem::rename(path + ".aside", path);
    }

    test::ScopedUserDirs dirs;
};

/// A test in which no user directory can be found.
class HomelessFixture : public StoreFixture {
protected:
    HomelessFixture() { exchange_dir_settings({}); }

private:
    test::ScopedEnv unset_[4] = {{"HOME", std::nullopt},
                                 {"USERPROFILE", std::nullopt},
                                 {"XDG_STATE_HOME", std::nullopt},
                                 {"XDG_CACHE_HOME", std::nullopt}};
};

}  // namespace quorvel
