#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "services/usenet/nntp_address.h"
#include "services/usenet/nntp_article.h"
#include "services/usenet/nntp_overview.h"

// The pages of Usenet, built from what a news server answered. Every link stays on the server, port and
// TLS setting of `ref`, the address being shown.

namespace quorvel {

Document nntp_article_document(const NntpArticle& article, const NntpRef& ref);

/// The articles of one thread, nested by their references. Their order decides the title and the place
/// of articles whose parent is missing.
Document nntp_thread_document(const std::vector<NntpArticle>& articles, const NntpRef& ref);

/// One page of a group, newest thread first. `page_first` is the lowest article number the page covers,
/// `group_low` the group's lowest, `group_count` its number of articles.
Document nntp_group_document(const std::vector<NntpOverview>& overviews, const NntpRef& ref,
                             std::int64_t page_first, std::int64_t group_low, std::int64_t group_count);

/// A server's groups that match the address's pattern: flat, or folded into hierarchies when many.
Document nntp_groups_document(std::vector<NntpGroupInfo> groups, const NntpRef& ref);

/// "1,234,567".
std::string thousands(std::int64_t n);

}  // namespace quorvel
