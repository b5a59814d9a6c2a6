#pragma once

#include <string>

namespace quorvel::app {

struct App;
struct CachedPage;
struct FetchJob;

/// The newest usable copy of a page, or null. Valid until the cache changes.
const CachedPage* find_cached_page(App& app, const std::string& address);

/// Keeps the page of a finished job.
void cache_page(App& app, const FetchJob& job);

void forget_cached_page(App& app, const std::string& address);

}  // namespace quorvel::app
