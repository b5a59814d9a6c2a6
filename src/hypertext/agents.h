#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// An author or participant.
struct Agent {
    std::string ref{};   ///< The address of a profile or a "mailto:" address; empty when unknown.
    std::string name{};  ///< May be empty when `ref` is not.

    bool operator==(const Agent&) const = default;
};

/// One spelling for all the spellings of a Hacker News, Reddit, Nostr or mail reference; others are trimmed.
std::string canonical_agent_ref(std::string_view text);

/// The identity of an agent: its canonical reference, or "name:" and its name if it has none.
std::string agent_key(const Agent& agent);

/// Reads an author as mail headers write it, `"Ada" <ada@example.org>`; any other text is just a name.
Agent agent_from_mail_name(std::string_view text);

/// Whether a name stands for nobody, as a blank one and "[deleted]" do.
bool is_placeholder_author(std::string_view name);

}  // namespace quorvel
