#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The list answers of a news server: overview lines of a group, the active list of groups and their
// descriptions. Lines that do not fit their format are skipped; numbers saturate.

namespace quorvel {

/// One article of an overview.
struct NntpOverview {
    std::int64_t number = 0;
    std::string subject;     ///< Decoded.
    std::string from;        ///< Decoded.
    std::string date;        ///< As written.
    std::string message_id;  ///< Without angle brackets.
    std::vector<std::string> references;
    std::int64_t bytes = 0;
    std::int64_t lines = 0;
};

/// One group of an active list.
struct NntpGroupInfo {
    std::string name;
    std::int64_t high = 0;
    std::int64_t low = 0;
    char status = 'y';  ///< "m" for moderated, "n" for no posting.
    std::string description;
};

std::optional<NntpOverview> parse_nntp_overview_line(std::string_view line);
std::vector<NntpOverview> parse_nntp_overview(std::string_view text);
std::vector<NntpGroupInfo> parse_nntp_active(std::string_view text);

/// Gives the groups the descriptions of a newsgroups answer; placeholders such as "?" are passed over.
void apply_nntp_descriptions(std::vector<NntpGroupInfo>& groups, std::string_view text);

/// Whether a group name matches a wildmat such as "comp.*,!comp.lang.*"; the last element that matches
/// decides. An empty pattern matches every name.
bool nntp_wildmat_match(std::string_view pattern, std::string_view name);

/// The article number that an Xref value gives for a group; 0 when it gives none.
std::int64_t nntp_xref_number(std::string_view xref, std::string_view group);

/// The numbers of the articles in the thread of an article, in the order of the overviews.
std::vector<std::int64_t> nntp_thread_members(const std::vector<NntpOverview>& overviews,
                                              std::int64_t number);

/// The UTC time of a mail date such as "Mon, 14 Dec 2026 10:00:00 +0000", in ISO form; empty when it cannot
/// be read or lies beyond the year 9999.
std::string nntp_date_iso(std::string_view date);

/// The articles that a range holds: `high` − `low` + 1, saturated, and 0 for an empty range.
std::int64_t nntp_article_count(const NntpGroupInfo& group);

}  // namespace quorvel
