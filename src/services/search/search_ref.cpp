/*
 * Turns searches into "search:ENGINE:QUERY" refs, and refs into addresses to fetch. Typed text, or
 * an engine id with a query, becomes a ref through search_ref, which encodes the query.
 * search_plan takes a ref apart, finds its engine in the list given and fills that engine's url;
 * search_target builds on the plan. engine_for_address goes the other way, from an address to an
 * engine id.
 */
#include "services/search/search_ref.h"

#include <algorithm>

#include "foundation/percent_coding.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {

std::string search_encode(std::string_view text)
{
    return form_encode(collapse_whitespace(text, kXmlSpaces));
}

std::string search_decode(std::string_view text)
{
    return form_decode(text);
}

std::optional<SearchRef> parse_search_ref(std::string_view address)
{
    // An address without the scheme becomes "", which has no ":" to split at, so the test below
    // refuses it as well.
    const auto halves = split_once(strip_prefix(trimmed(address), "search:").value_or(""), ':');
    if (!halves || !is_engine_id(halves->before) || halves->after.empty())
        return std::nullopt;
    return SearchRef{std::string(halves->before), std::string(halves->after)};
}

bool is_search_ref(std::string_view address)
{
    return parse_search_ref(address).has_value();
}

std::string search_ref(std::string_view engine_id, std::string_view query)
{
    const std::string encoded = search_encode(query);
    return encoded.empty() || !is_engine_id(engine_id) ? std::string()
                                                       : concat({"search:", engine_id, ":", encoded});
}

std::string search_query_text(std::string_view address)
{
    return search_decode(parse_search_ref(address).value_or(SearchRef{}).query);
}

std::string search_from_keyword(std::string_view text, std::span<const SearchEngine> engines,
                                std::string_view default_engine_id)
{
    trim_ascii(text);
    // With no default engine, "?" is looked up like any other keyword.
    if (!default_engine_id.empty() && consume_prefix(text, "?"))
        return find_engine(engines, default_engine_id) ? search_ref(default_engine_id, text) : std::string();
    const auto engine = std::ranges::find(engines, take_until(text, ' '), &SearchEngine::keyword);
    return engine == engines.end() ? std::string() : search_ref(engine->id, text);
}

std::string engine_for_address(std::string_view address, std::span<const SearchEngine> engines)
{
    trim_ascii(address);
    if (const auto ref = parse_search_ref(address))
        return find_engine(engines, ref->engine) ? ref->engine : std::string();

    const std::string host = url_host(address);
    std::string_view best;
    std::size_t longest = 0;
    for (const SearchEngine& engine : engines) {
        for (const std::string& site : engine.sites) {
            // Only a strictly longer site takes over: de.wikipedia.org (16 characters) beats
            // wikipedia.org (13), and a tie stays with the earlier engine.
            if (site.size() > longest &&
                (contains(site, ':') ? starts_with_ci(address, site) : host_in_domain(host, site))) {
                best = engine.id;
                longest = site.size();
            }
        }
    }
    return std::string(best);
}

std::optional<SearchPlan> search_plan(std::string_view address, std::span<const SearchEngine> engines)
{
    const auto ref = parse_search_ref(address);
    const SearchEngine* engine = ref ? find_engine(engines, ref->engine) : nullptr;
    const auto around = engine ? split_once(engine->url, "%s") : std::nullopt;
    if (!around)
        return std::nullopt;
    const std::string query = search_decode(ref->query);
    // Encoding the decoded query again leaves a "+" just where it has a blank, a typed plus being
    // %2B, so the replacement touches blanks alone. For "arxiv", dark+matter gives
    // all:dark+AND+all:matter.
    return SearchPlan{
        concat({around->before, replace_all(form_encode(query), "+", engine->space), around->after}),
        engine->kind, query};
}

std::string search_target(std::string_view address, std::span<const SearchEngine> engines)
{
    const auto plan = search_plan(address, engines);
    if (!plan || is_json_search_kind(plan->kind))
        return {};
    return plan->kind == "feed" ? "feed:" + plan->url : plan->url;
}

}  // namespace quorvel
