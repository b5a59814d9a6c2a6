/*
 * Builds the document trees for a single article, a thread, a page of a group and a list of groups
 * from data already parsed. Threads are linked by message ids: a thread page nests replies under
 * the nearest ancestor it holds, while a group page only gathers overviews that share a root.
 * Group lists are filtered and sorted, then shown flat or folded by the next part of the name. The
 * helper structures hold positions, views and pointers into the caller's lists, so those lists
 * must stay unchanged while a page is built.
 */
#include "services/usenet/nntp_documents.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/usenet/mail_text.h"
#include "services/usenet/usenet_body.h"

namespace quorvel {
namespace {

namespace usenet {

// Both the cap on a flat list and the size above which a list with a plain prefix folds instead.
constexpr std::size_t kLongestFlatList = 300;
constexpr std::string_view kNoSubject = "(no subject)";

forum::MsgHead article_head(const NntpArticle& article, std::string label, std::string time_ref)
{
    return {.label = std::move(label),
            .author = mail_display_name(article.from),
            .time = nntp_date_iso(article.date),
            .time_ref = std::move(time_ref)};
}

void add_meta_link(Document& doc, NodeId node, std::string_view text, std::string_view target)
{
    forum::add_sep(doc, node);
    forum::add_link(doc, node, text, target, InlineRole::Metadata);
}

void add_article_links(Document& doc, NodeId message, const NntpArticle& article, const NntpRef& ref)
{
    const NodeId line = doc.create(NodeKind::Paragraph, message);
    for (const std::string& group : article.newsgroups)
        add_meta_link(doc, line, group, nntp_group_url(ref, group, 1));
    if (!article.references.empty())
        add_meta_link(doc, line, "in reply to", nntp_msgid_url(ref, article.references.back()));
    // An article number counts only within its group, so the link pairs the number with the group
    // it was found under. The first group with a positive number in Xref is enough.
    for (const std::string& group : article.newsgroups) {
        if (const std::int64_t number = nntp_xref_number(article.xref, group); number > 0) {
            add_meta_link(doc, line, "thread", nntp_article_url(ref, group, number));
            break;
        }
    }
}

/// The articles of a thread as a tree: each one's parent and children, by position in the list.
struct ThreadTree {
    // Empty for a root. An article whose references lead back to itself through others has a
    // parent too, so it is missing from `roots`.
    std::vector<std::optional<std::size_t>> parent;
    std::vector<std::vector<std::size_t>> children;
    std::vector<std::size_t> roots;
};

// Links each article to its nearest ancestor in the list, then sorts roots and siblings by article
// number.
ThreadTree thread_tree(const std::vector<NntpArticle>& articles)
{
    // The keys are views of the articles' own ids. If two articles share an id, the later position
    // replaces the earlier one.
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t at = 0; at < articles.size(); ++at)
        index[articles[at].message_id] = at;

    ThreadTree tree{.parent = std::vector<std::optional<std::size_t>>(articles.size()),
                    .children = std::vector<std::vector<std::size_t>>(articles.size())};
    for (std::size_t at = 0; at < articles.size(); ++at) {
        const auto& references = articles[at].references;
        // References are tried from the direct parent upwards. With references a, b, c and only a
        // and b in the list, the article goes under b.
        for (auto reference = references.rbegin(); reference != references.rend(); ++reference) {
            const auto found = index.find(*reference);
            // An article that names itself among its references must not become its own parent.
            if (found != index.end() && found->second != at) {
                tree.parent[at] = found->second;
                break;
            }
        }
        if (tree.parent[at])
            tree.children[*tree.parent[at]].push_back(at);
        else
            tree.roots.push_back(at);
    }
    // Positions are sorted, not articles, so the indices held in `parent` and `children` stay
    // valid.
    const auto by_number = [&](std::size_t a, std::size_t b) {
        return articles[a].number < articles[b].number;
    };
    std::ranges::sort(tree.roots, by_number);
    for (auto& children : tree.children)
        std::ranges::sort(children, by_number);
    return tree;
}

// The first article without references gives its subject unchanged. Until one turns up, the title
// comes from the first usable subject or from the article the address asks for, in either case
// without its reply prefix. The group's name stands in when nothing is left.
std::string thread_title(const std::vector<NntpArticle>& articles, const NntpRef& ref)
{
    std::string title;
    for (const NntpArticle& article : articles) {
        if (article.references.empty()) {
            title = article.subject;
            break;
        }
        if (article.number == ref.article || title.empty())
            title = strip_reply_prefix(article.subject);
    }
    return title.empty() ? ref.group : title;
}

/// Renders articles in the order of a walk down the tree; a stack stands in for recursion, so that a reply
/// chain of any length fits.
class ThreadPage {
public:
    // Keeps references to the document, the articles and the address, which must outlive the page.
    // The title loses its reply prefix here, so that subjects can be compared with it on equal
    // terms.
    ThreadPage(Document& doc, NodeId thread, const std::vector<NntpArticle>& articles, const NntpRef& ref,
               std::string_view title)
        : doc_(doc), thread_(thread), articles_(articles), ref_(ref), title_(strip_reply_prefix(title)),
          tree_(thread_tree(articles)), rendered_(articles.size(), false)
    {
    }

    void render_all()
    {
        // Roots come first. The second pass then picks up articles that no root reaches, such as
        // two that refer to each other; those already shown are skipped.
        for (const std::size_t root : tree_.roots)
            render_from(root);
        for (std::size_t at = 0; at < articles_.size(); ++at)
            render_from(at);
    }

private:
    void render_from(std::size_t start)
    {
        std::vector<std::size_t> pending{start};
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            // Marks keep each article to one rendering and also end the walk when references form
            // a loop.
            if (rendered_[at])
                continue;
            rendered_[at] = true;
            render(at);
            const auto& children = tree_.children[at];
            // Children are pushed in reverse because the last one pushed is popped first. With
            // children 5 and 7, 5 and all replies below it are shown before 7.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }

    void render(std::size_t at)
    {
        const NntpArticle& article = articles_[at];
        forum::MsgHead head = article_head(article, std::to_string(article.number),
                                           nntp_article_url(ref_, ref_.group, article.number));
        if (const auto parent = tree_.parent[at]) {
            // Must be written the same way as the parent's label, which is its article number too.
            head.parent = std::to_string(articles_[*parent].number);
            head.nest = true;
        }
        const NodeId message = forum::add_message(doc_, thread_, head);
        // The subject is repeated only where it departs from the title, so a plain "Re:" adds
        // nothing.
        if (!article.subject.empty() && strip_reply_prefix(article.subject) != title_)
            forum::add_text_block(doc_, message, NodeKind::Paragraph, article.subject, InlineKind::Strong);
        // The article names earlier ones, but none of them is in the list; a link by message id
        // leads to the direct parent.
        if (!tree_.parent[at] && !article.references.empty()) {
            const NodeId line = doc_.create(NodeKind::Paragraph, message);
            forum::add_meta(doc_, line, "In reply to ");
            forum::add_link(doc_, line, "an earlier message", nntp_msgid_url(ref_, article.references.back()),
                            InlineRole::Metadata);
        }
        add_article_body(doc_, message, article);
    }

    Document& doc_;
    NodeId thread_;
    const std::vector<NntpArticle>& articles_;
    const NntpRef& ref_;
    std::string title_;
    ThreadTree tree_;
    std::vector<bool> rendered_;
};

// Points into the caller's overviews and owns nothing. It always has at least one member once
// built, which both accessors rely on.
struct GroupThread {
    std::vector<const NntpOverview*> members;

    const NntpOverview& first() const { return *members.front(); }

    // Goes by the highest article number, not by the date, which is the sender's own text.
    const NntpOverview& latest() const
    {
        const NntpOverview* latest = members.front();
        for (const NntpOverview* member : members) {
            if (member->number > latest->number)
                latest = member;
        }
        return *latest;
    }
};

// Overviews belong together when they share a root id: the first reference, or their own id when
// they have none. An article "a" and a reply with references a, b both fall under "a", even if b
// is not on the page.
std::vector<GroupThread> group_threads(const std::vector<NntpOverview>& overviews)
{
    std::vector<GroupThread> threads;
    std::unordered_map<std::string_view, std::size_t> by_root;
    for (const NntpOverview& overview : overviews) {
        const std::string_view root =
            overview.references.empty() ? overview.message_id : overview.references.front();
        // The size before the append is the index the new thread is about to take. A known root
        // leaves the map unchanged and yields its old index.
        const auto [found, added] = by_root.try_emplace(root, threads.size());
        if (added)
            threads.emplace_back();
        threads[found->second].members.push_back(&overview);
    }
    // Sorting moves the threads, so the indices in `by_root` no longer hold after this; nothing
    // reads them again.
    std::ranges::sort(threads, [](const GroupThread& a, const GroupThread& b) {
        return a.latest().number > b.latest().number;
    });
    return threads;
}

void add_thread_entry(Document& doc, NodeId parent, const GroupThread& thread, const NntpRef& ref,
                      const std::unordered_set<std::string_view>& page_ids)
{
    const NntpOverview& first = thread.first();
    const NntpOverview& latest = thread.latest();
    const NodeId entry = forum::add_entry(doc, parent, std::to_string(first.number));
    // The first member may itself be a reply when the thread began before this page, so its prefix
    // is removed.
    const std::string subject = first.references.empty() ? first.subject : strip_reply_prefix(first.subject);
    forum::add_link_block(doc, entry, NodeKind::Heading, subject.empty() ? kNoSubject : subject,
                          nntp_article_url(ref, ref.group, first.number));

    const NodeId caption = doc.create(NodeKind::Caption, entry);
    forum::add_meta(doc, caption, mail_display_name(first.from));
    forum::add_sep(doc, caption);
    const std::string iso = nntp_date_iso(latest.date);
    // A date that could not be converted is shown as the server sent it.
    InlineSpan& date = doc.append_text(caption, iso.empty() ? latest.date : forum::short_time(iso));
    date.role = InlineRole::Metadata;
    date.set_datetime(iso);
    forum::add_sep(doc, caption);
    forum::add_meta(doc, caption,
                    forum::count(static_cast<std::int64_t>(thread.members.size()), "message", "messages"));
    // The root id is known from the references, but its article is not among those on this page.
    if (!first.references.empty() && !page_ids.contains(first.references.front()))
        forum::add_meta(doc, caption, " \u00b7 continues an older thread");
}

// Page 1 holds the newest articles, and higher pages go back in time. On page 2 with `page_first`
// 101 and `group_low` 1, both links appear around "Page 2"; a group that fits on one page gets no
// pager at all.
void add_pager(Document& doc, const NntpRef& ref, std::int64_t page_first, std::int64_t group_low)
{
    const bool newer = ref.page > 1;
    const bool older = group_low < page_first;
    if (!newer && !older)
        return;
    const NodeId pager = doc.create(NodeKind::Paragraph, doc.root);
    if (newer) {
        forum::add_link(doc, pager, "\u2190 Newer", nntp_group_url(ref, ref.group, ref.page - 1));
        doc.append_text(pager, " \u00b7 Page " + std::to_string(ref.page));
    }
    if (older) {
        if (newer)
            doc.append_text(pager, " \u00b7 ");
        forum::add_link(doc, pager, "Older \u2192", nntp_group_url(ref, ref.group, ref.page + 1));
    }
}

/// One line of a group list: a group, or a hierarchy of groups below the pattern's prefix.
struct Entry {
    std::string name;
    bool hierarchy = false;
    int groups = 0;
    std::int64_t articles = 0;
    // For a hierarchy, the first of its groups, kept so that a hierarchy of one can be turned back
    // into that group.
    const NntpGroupInfo* first = nullptr;
};

/// The prefix below which a list of many groups folds, for a pattern that is a plain prefix and "*".
std::optional<std::string_view> folding_prefix(std::string_view pattern)
{
    // An empty pattern folds from the top, so it gives an empty prefix, which is not the same as
    // no prefix. "comp.*" gives "comp.", while "*.linux.*" gives nothing because a wildcard
    // remains in front.
    if (pattern.empty())
        return pattern;
    if (!pattern.ends_with('*'))
        return std::nullopt;
    const std::string_view prefix = pattern.substr(0, pattern.size() - 1);
    if (prefix.find_first_of("*?[,!") != prefix.npos)
        return std::nullopt;
    return prefix;
}

std::vector<Entry> flat_entries(const std::vector<NntpGroupInfo>& groups)
{
    std::vector<Entry> entries;
    // Stops at the limit; the caller compares sizes to tell the reader that the list was cut.
    for (std::size_t at = 0; at < groups.size() && at < kLongestFlatList; ++at)
        entries.push_back({groups[at].name, false, 1, nntp_article_count(groups[at]), &groups[at]});
    return entries;
}

// Gathers groups by the next name component after the prefix. The map keeps the result in name
// order and brings members of a hierarchy together.
std::vector<Entry> folded_entries(const std::vector<NntpGroupInfo>& groups, std::string_view prefix)
{
    // A group sorts right after a hierarchy of the same name.
    std::map<std::string, Entry> entries;
    for (const NntpGroupInfo& group : groups) {
        // The cut is limited to the name's length, since substr throws when it starts past the
        // end.
        const std::string_view rest =
            std::string_view(group.name).substr(std::min(prefix.size(), group.name.size()));
        // The search skips the first character, which is itself a dot when the prefix stops before
        // one. For "comp*" and "comp.lang.c" the rest is ".lang.c", and the key becomes
        // "comp.lang".
        const std::size_t dot = rest.size() < 2 ? rest.npos : rest.find('.', 1);
        if (dot == rest.npos) {
            // The extra character keeps a group "comp.lang" from sharing a key with the hierarchy
            // "comp.lang".
            entries[group.name + '\x01'] = {group.name, false, 1, nntp_article_count(group), &group};
            continue;
        }
        const std::string key = concat({prefix, rest.substr(0, dot)});
        Entry& entry = entries[key];
        // A null pointer marks an entry the map has just created; later groups only add to its
        // totals.
        if (!entry.first)
            entry = {key, true, 0, 0, &group};
        ++entry.groups;
        entry.articles = saturating_add(entry.articles, nntp_article_count(group));
    }
    std::vector<Entry> ordered;
    for (auto& [key, entry] : entries) {
        // A hierarchy with a single group is replaced by that group, which saves the reader a page
        // with one line.
        if (entry.hierarchy && entry.groups == 1)
            entry = {entry.first->name, false, 1, nntp_article_count(*entry.first), entry.first};
        ordered.push_back(std::move(entry));
    }
    return ordered;
}

void add_group_entry(Document& doc, NodeId parent, const Entry& entry, const NntpRef& ref)
{
    const NodeId article = forum::add_entry(doc, parent, entry.name);
    if (entry.hierarchy) {
        // The link carries a pattern that is again a plain prefix, so the next list can fold one
        // level deeper: "comp.lang.*" folds below "comp.lang.".
        const std::string name = entry.name + ".*";
        forum::add_link_block(doc, article, NodeKind::Heading, name, nntp_groups_url(ref, name));
        const NodeId caption = doc.create(NodeKind::Caption, article);
        forum::add_meta(
            doc, caption,
            concat({thousands(entry.groups), " groups \u00b7 ", thousands(entry.articles), " articles"}));
        return;
    }
    const NntpGroupInfo& group = *entry.first;
    forum::add_link_block(doc, article, NodeKind::Heading, group.name, nntp_group_url(ref, group.name, 1));
    const NodeId caption = doc.create(NodeKind::Caption, article);
    forum::add_meta(doc, caption,
                    thousands(nntp_article_count(group)) +
                        (group.high == group.low ? " article" : " articles"));
    if (group.status == 'm')
        forum::add_meta(doc, caption, " \u00b7 moderated");
    else if (group.status == 'n')
        forum::add_meta(doc, caption, " \u00b7 no posting");
    if (!group.description.empty()) {
        forum::add_sep(doc, caption);
        forum::add_meta(doc, caption, group.description);
    }
}

}  // namespace usenet

}  // namespace

Document nntp_article_document(const NntpArticle& article, const NntpRef& ref)
{
    Document doc;
    const NodeId thread =
        forum::start_document(doc, article.subject.empty() ? usenet::kNoSubject : article.subject);
    // The message is labelled and linked by its id, where a thread page uses article numbers, so
    // this page does not depend on a number in some group.
    const NodeId message = forum::add_message(
        doc, thread,
        usenet::article_head(article, article.message_id, nntp_msgid_url(ref, article.message_id)));
    forum::add_text_block(doc, message, NodeKind::Paragraph, article.subject, InlineKind::Strong);
    usenet::add_article_links(doc, message, article, ref);
    add_article_body(doc, message, article);
    return doc;
}

Document nntp_thread_document(const std::vector<NntpArticle>& articles, const NntpRef& ref)
{
    Document doc;
    const std::string title = usenet::thread_title(articles, ref);
    const NodeId thread = forum::start_document(doc, title);
    // With no articles the title has already fallen back to the group's name, and only the note is
    // added.
    if (articles.empty()) {
        forum::add_note(doc, thread, "Article not found.");
        return doc;
    }
    usenet::ThreadPage(doc, thread, articles, ref, title).render_all();
    return doc;
}

Document nntp_group_document(const std::vector<NntpOverview>& overviews, const NntpRef& ref,
                             std::int64_t page_first, std::int64_t group_low, std::int64_t group_count)
{
    Document doc;
    const NodeId thread = forum::start_document(doc, ref.group);
    // Collected before any entry is added, so that each thread can check whether its root is on
    // the page. The views stay valid because the overviews are not changed.
    std::unordered_set<std::string_view> page_ids;
    for (const NntpOverview& overview : overviews)
        page_ids.insert(overview.message_id);
    for (const usenet::GroupThread& group_thread : usenet::group_threads(overviews))
        usenet::add_thread_entry(doc, thread, group_thread, ref, page_ids);
    // A group with articles can still have an empty page, for instance where the numbers it covers
    // are no longer in use; the two notes keep these cases apart.
    if (overviews.empty())
        forum::add_note(doc, thread, group_count == 0 ? "No articles." : "No articles on this page.");
    usenet::add_pager(doc, ref, page_first, group_low);
    const NodeId summary = doc.create(NodeKind::Paragraph, doc.root);
    forum::add_meta(doc, summary, concat({thousands(group_count), " articles on ", server_label(ref)}));
    return doc;
}

// Takes the list by value because it filters and sorts it in place.
Document nntp_groups_document(std::vector<NntpGroupInfo> groups, const NntpRef& ref)
{
    Document doc;
    const std::string server = server_label(ref);
    const NodeId thread = forum::start_document(
        doc, ref.pattern.empty() ? "Newsgroups on " + server : concat({ref.pattern, " on ", server}));

    std::erase_if(groups,
                  [&](const NntpGroupInfo& group) { return !nntp_wildmat_match(ref.pattern, group.name); });
    // Must be done before entries are made, since they point at elements of this vector. It also
    // makes a cut list end at a point in name order.
    std::ranges::sort(groups, {}, &NntpGroupInfo::name);
    const auto prefix = usenet::folding_prefix(ref.pattern);
    // Up to 300 matches are listed flat even when a prefix exists. Beyond that a plain prefix
    // folds, and other patterns are cut at the limit.
    const bool fold = prefix && groups.size() > usenet::kLongestFlatList;
    const std::vector<usenet::Entry> entries =
        fold ? usenet::folded_entries(groups, *prefix) : usenet::flat_entries(groups);

    const NodeId summary = doc.create(NodeKind::Paragraph, doc.root);
    forum::add_meta(doc, summary,
                    thousands(static_cast<std::int64_t>(groups.size())) +
                        (groups.size() == 1 ? " group" : " groups"));
    // A folded list also has fewer entries than groups, but leaves nothing out, so the hint is
    // kept to patterns that cannot fold.
    if (!prefix && entries.size() < groups.size())
        forum::add_meta(
            doc, summary,
            concat({", the first ", std::to_string(entries.size()), " shown; narrow the pattern"}));
    // The paragraph was appended after the thread, so it is taken out and put back as the root's
    // first child.
    doc.detach(summary);
    doc.insert_child(doc.root, 0, summary);

    if (groups.empty())
        forum::add_note(doc, thread,
                        ref.pattern.empty() ? "No groups." : concat({"No groups match ", ref.pattern, "."}));
    for (const usenet::Entry& entry : entries)
        usenet::add_group_entry(doc, thread, entry, ref);
    return doc;
}

std::string thousands(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    const std::size_t sign = n < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t at = sign; at < digits.size(); ++at) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 and one before the 5. The test against `sign` keeps a comma from leading, so -123456
        // gives "-123,456".
        if (at > sign && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

}  // namespace quorvel
