#pragma once

#include <string>
#include <vector>

namespace quorvel {

/// One feature. Its texts are markup.
struct AboutItem {
    std::string name;
    bool available = false;
    std::string detail{};
    std::string link{};   ///< Shown only when it is available.
    std::string needs{};  ///< Shown only when it is not.
};

struct AboutSection {
    std::string title;
    std::string intro{};
    std::vector<AboutItem> items{};
};

struct AboutInfo {
    std::string version;
    std::vector<AboutSection> sections;
};

/// The text of the About page.
std::string about_markdown(const AboutInfo& info);

}  // namespace quorvel
