/*
 * Extracts instances, communities, people and posts from Lemmy API responses and merges them into
 * one shared, observed directory. Scan walks a payload and makes entries; Rules tells
 * ObservedDirectory which entries to accept, when two are the same, and how to combine and order
 * them. Discovery alone changes nothing, while observing a payload is discovery followed by a
 * merge. Every entry hangs on a host that lemmy_instance_host has normalised, and a source without
 * one yields no entries.
 */
#include "services/fediverse/lemmy_directory.h"

#include <tuple>
#include <utility>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/hosts.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/lemmy_json.h"
#include "services/fediverse/observed_directory.h"

namespace quorvel {
namespace {

using Entry = LemmyDirectoryEntry;
using Kind = LemmyEntryKind;
using lemmy::any_field;
using lemmy::subject_of;

Entry make_instance(const std::string& host)
{
    // An instance has only its host to go by, so that serves as host, name and title. Its ref
    // opens the list of hot posts.
    return {Kind::Instance, host, host, host, "lemmy:" + host + "/api/v3/post/list?limit=25&sort=Hot"};
}

// The policy that ObservedDirectory is instantiated with; changing the key or the kind numbers
// changes which entries count as the same.
struct Rules {
    static constexpr std::string_view kFileName = "lemmy-directory.txt";
    static constexpr std::string_view kHeader = "# Quorvel observed Lemmy directory v1 (no private accounts)";
    static constexpr std::size_t kLongestLine = 1800;
    static constexpr Kind kLastKind = Kind::Post;

    static std::vector<Entry> seeds()
    {
        std::vector<Entry> seeds;
        for (const std::string_view host : hosts::kLemmyInstances)
            seeds.push_back(make_instance(std::string(host)));
        return seeds;
    }

    static bool accepts(const Entry& entry)
    {
        // These sizes are in bytes. The titles that Scan makes are cut to 240 well before this
        // limit.
        const bool fits = entry.name.size() <= 250 && entry.title.size() <= 400 && entry.ref.size() <= 1024;
        // A ref must lead to the instance under which the entry is filed; for an instance only the
        // scheme is checked.
        const std::string own_prefix = entry.kind == Kind::Instance ? "lemmy:" : "lemmy:" + entry.host + "/";
        return fits && !entry.name.empty() && !entry.host.empty() &&
               entry.host == lemmy_instance_host(entry.host) && entry.ref.starts_with(own_prefix);
    }

    static std::string key(const Entry& entry)
    {
        // Title, ref and count are left out, so a post whose title was edited updates its entry
        // instead of adding one. Post 42 on a.example has the key "3 a.example 42".
        return join({std::to_string(static_cast<int>(entry.kind)), entry.host, entry.name}, " ");
    }

    static void update(Entry& stored, const Entry& seen)
    {
        // An empty title or a count of 0 means that this response did not tell, and what an
        // earlier one told is kept.
        if (!seen.title.empty())
            stored.title = seen.title;
        if (seen.count != 0)
            stored.count = seen.count;
        stored.ref = seen.ref;
    }

    static bool before(const Entry& a, const Entry& b)
    {
        // The name comes last to give entries with equal titles a fixed order.
        return std::tie(a.kind, a.host, a.title, a.name) < std::tie(b.kind, b.host, b.title, b.name);
    }
};

using Directory = ObservedDirectory<Entry, Rules>;

std::string clean_text(std::string_view text)
{
    constexpr std::size_t kLongest = 240;
    // Each of these bytes is replaced by one space, so the text stays within the limit after the
    // cut and on a single line.
    return replace_bytes(utf8_cut(text, kLongest), "\t\n\r", ' ');
}

std::int64_t counter(std::string_view view, std::string_view name)
{
    return json_int_field(json_object_after_key(view, "counts"), name);
}

/// Collects the entries of one response, all filed under the instance that gave it.
class Scan {
public:
    // found_ is built from host_, not from the parameter, which has been moved from by then. This
    // relies on host_ being declared first.
    explicit Scan(std::string host) : host_(std::move(host)), found_{make_instance(host_)} {}

    // Callable only on a temporary, because it moves the entries out and leaves the scan spent.
    std::vector<Entry> run(std::string_view payload) &&
    {
        // The step gets a view into a string that lives for one round of the loop, so steps must
        // copy what they keep, as add does.
        const auto each = [&](std::string_view key, auto step) {
            for (const std::string& view : json_object_array_after_key(payload, key))
                (this->*step)(view);
        };
        // Each known key is tried, whatever the request was; the kind of response shows only in
        // which of them are there.
        each("posts", &Scan::post_view);
        post_view(json_object_after_key(payload, "post_view"));
        each("comments", &Scan::author_and_community);
        each("communities", &Scan::community_view);
        community_view(json_object_after_key(payload, "community_view"));
        each("users", &Scan::person_view);
        person_view(json_object_after_key(payload, "person_view"));
        each("moderates", &Scan::community_view);
        peers(json_object_after_key(payload, "federated_instances"));
        return std::move(found_);
    }

private:
    void post_view(std::string_view view)
    {
        const std::string_view post = subject_of(view, "post");
        const std::int64_t id = json_int_field(post, "id");
        // A post is named by its id, so it needs a positive one, and without a title it is not
        // listed. Its author and community are still collected below.
        if (const std::string title = any_field(post, {"name", "title"}); id > 0 && !title.empty())
            add(Kind::Post, "/post/", std::to_string(id), title, counter(view, "score"));
        author_and_community(view);
    }

    void author_and_community(std::string_view view)
    {
        // The creator and community inside a view come without their counts. The 0 leaves a count
        // from an earlier response untouched.
        person(json_object_after_key(view, "creator"), 0);
        community(json_object_after_key(view, "community"), 0);
    }

    void community_view(std::string_view view)
    {
        // subject_of allows for servers that send the community bare instead of wrapped in a view.
        community(subject_of(view, "community"), counter(view, "subscribers"));
    }
    void person_view(std::string_view view)
    {
        person(subject_of(view, "person"), counter(view, "post_count"));
    }

    void person(std::string_view object, std::int64_t posts)
    {
        // A handle that is refused comes back empty, and add then drops the person.
        add(Kind::Person, "/u/", handle(any_field(object, {"name", "user_name"}), object),
            any_field(object, {"display_name", "title"}), posts);
    }

    void community(std::string_view object, std::int64_t subscribers)
    {
        add(Kind::Community, "/c/", handle(json_str_field(object, "name"), object),
            json_str_field(object, "title"), subscribers);
    }

    void peers(std::string_view federation)
    {
        // Peers become instance entries of their own, filed under their own host and not under
        // host_. Domains that fail the host check are skipped.
        for (const std::string_view list : {"linked", "allowed"}) {
            for (const std::string& peer : json_object_array_after_key(federation, list)) {
                if (const std::string host = lemmy_instance_host(json_str_field(peer, "domain"));
                    !host.empty())
                    found_.push_back(make_instance(host));
            }
        }
    }

    /// The name as this instance knows it: with its home after an "@" if that is elsewhere.
    std::string handle(std::string name, std::string_view actor) const
    {
        constexpr std::size_t kLongest = 160;
        // The name becomes part of a ref, so characters such as "/" or "?" that would change its
        // path rule it out.
        if (name.size() > kLongest ||
            !consists_of(name, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._@"); }))
            return {};
        if (const std::string home = lemmy_instance_host(json_str_field(actor, "actor_id"));
            home != host_ && !contains(name, '@'))
            append_separated(name, "@", home);
        return name;
    }

    void add(Kind kind, std::string_view folder, const std::string& name, std::string_view title,
             std::int64_t count)
    {
        // A missing title falls back to the name. For a community "books" on a.example the ref is
        // "lemmy:a.example/c/books".
        if (!name.empty())
            found_.push_back({kind, host_, name, title.empty() ? name : clean_text(title),
                              concat({"lemmy:", host_, folder, name}), count});
    }

    std::string host_;
    std::vector<Entry> found_;
};

}  // namespace

bool lemmy_directory_add_instance(std::string_view text)
{
    const std::string host = lemmy_instance_host(text);
    if (host.empty())
        return false;
    Directory::instance().merge(std::vector{make_instance(host)});
    return true;
}

std::vector<LemmyDirectoryEntry> lemmy_directory_list()
{
    return Directory::instance().list();
}

std::vector<LemmyDirectoryEntry> lemmy_discover_payload(std::string_view source, std::string_view payload)
{
    // Without a valid host there is nothing to file entries under, so the payload is not looked
    // at.
    const std::string host = lemmy_instance_host(source);
    return host.empty() ? std::vector<Entry>() : Scan(host).run(payload);
}

void lemmy_directory_observe(std::string_view source, std::string_view payload)
{
    Directory::instance().merge(lemmy_discover_payload(source, payload));
}

}  // namespace quorvel
