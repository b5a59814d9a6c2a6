#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"
#include "services/forums/forum_ref.h"

// The pieces that the pages of the forum sites share, beyond those of every service.

namespace quorvel::forum {

/// Appends the links to the previous and, if there is `more`, the next page; nothing if there is neither.
void add_pager(Document& doc, const ForumRef& ref, bool more, std::string_view next_label);

/// Appends "Open on SITE (web)", if the page has a web address.
void add_web_link(Document& doc, NodeId parent, const ForumRef& ref);

/// Appends a heading that is a link, and answers the heading.
NodeId add_link_heading(Document& doc, NodeId parent, std::string_view title, std::string_view target);

/// Appends a heading of strong text, and answers it.
NodeId add_strong_heading(Document& doc, NodeId parent, std::string_view title);

/// Appends " (example.org)" for the address that a title links to, if it has a host.
void add_host_note(Document& doc, NodeId heading, std::string_view address);

/// Appends the "replies" field of a topic with so many posts, of which the first is no reply.
void add_reply_count(Document& doc, NodeId metadata, std::int64_t posts);

/// Appends the "activity" field, unless the time is empty.
void add_last_post(Document& doc, NodeId metadata, std::string_view time);

/// The count with its noun, or "discuss" while there is nothing to count.
std::string count_or_discuss(std::int64_t n, std::string_view singular, std::string_view plural);

/// "3 likes"; empty without any.
std::string likes_text(std::int64_t likes);

/// "https://HOST/", for a site that runs on many hosts.
std::string web_root(const ForumRef& ref);

/// Replaces a web address by its ref, if it has one that begins with `prefix`, and tells whether it did.
bool make_native(std::string& target, std::string_view prefix);

}  // namespace quorvel::forum
