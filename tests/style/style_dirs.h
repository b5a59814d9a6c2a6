#pragma once

#include <string>
#include <string_view>

#include "foundation/text.h"
#include "support/scoped_user_dirs.h"

namespace quorvel::test {

/// An installed and a user's style directory, both still to be created.
class StyleDirs : public ScopedUserDirs {
public:
    StyleDirs() { set_data_dir(make_dir("installed"), "test"); }

    /// Both write a file there and return its path.
    std::string install(std::string_view file, std::string_view text) const
    {
        return write(concat({"installed/styles/", file}), text);
    }
    std::string own(std::string_view file, std::string_view text) const
    {
        return write(concat({"data/styles/", file}), text);
    }
};

}  // namespace quorvel::test
