/*
 * Builds the page of one 4chan thread, with replies placed under the posts they quote. read_tree
 * makes one pass over the posts to find each one's parent, then flattens the tree into a display
 * order. fourchan_thread_document writes the messages in that order and turns the links in them
 * into refs and anchors at the end. Posts are known by their position in the answer throughout,
 * and their numbers serve as labels.
 */
#include <map>
#include <string>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/forum_page.h"
#include "services/forums/forum_web_address.h"
#include "services/forums/fourchan_addresses.h"
#include "services/social/fourchan_pages.h"
#include "services/social/fourchan_post_files.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::fourchan;

constexpr std::size_t kTitleBytes = 60;

/// The posts of a thread as they are read, and the order in which they are shown.
struct ReplyTree {
    std::vector<std::string> numbers;
    std::vector<std::string> comments;
    // The position of the post answered, or the number of posts if there is none.
    std::vector<std::size_t> parents;
    // Positions of posts, whereas the other three lists are indexed by position.
    std::vector<std::size_t> order;
};

std::string number_text(const Json& post)
{
    return std::to_string(num(post, "no"));
}

/// The number that the first link to a post of the same thread names; empty without one.
std::string_view first_quoted(std::string_view comment)
{
    // Only a link that starts with the anchor matches: `href="#p123"` gives "123", while a link
    // with a path before the "#" is passed over.
    const auto quote = split_once(comment, "href=\"#p");
    return quote ? leading_run(quote->after, is_ascii_digit) : std::string_view();
}

ReplyTree read_tree(const std::vector<Json>& posts)
{
    const std::size_t top = posts.size();
    ReplyTree tree;
    tree.numbers.reserve(top);
    tree.comments.reserve(top);
    // The value one past the last post stands for the thread itself, which is why the list of
    // children has one more slot.
    tree.parents.assign(top, top);
    std::vector<std::vector<std::size_t>> children(top + 1);
    std::map<std::string, std::size_t, std::less<>> earlier;
    for (std::size_t i = 0; i < top; ++i) {
        tree.numbers.push_back(number_text(posts[i]));
        tree.comments.push_back(clean_comment(str(posts[i], "com")));
        // The post is looked up before it is entered itself, so a parent always comes earlier in
        // the answer. That rules out cycles, and each post lands in the order exactly once. A post
        // that quotes nothing, or a number not seen yet, goes to the top level.
        if (const auto parent = earlier.find(first_quoted(tree.comments[i])); parent != earlier.end())
            tree.parents[i] = parent->second;
        children[tree.parents[i]].push_back(i);
        earlier.try_emplace(tree.numbers[i], i);
    }
    // Depth first, without recursion: a long chain of answers needs no stack of calls.
    std::vector<std::size_t> stack(children[top].rbegin(), children[top].rend());
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        tree.order.push_back(i);
        // Children are pushed in reverse so that the first is popped next. If posts 1 and 2 quote
        // 0, and 3 quotes 1, the stack runs 0, then 2 1, then 2 3, and the order is 0, 1, 3, 2.
        stack.insert(stack.end(), children[i].rbegin(), children[i].rend());
    }
    return tree;
}

// Falls back from the subject to the start of the opening comment, then to the board and number,
// so a thread opened with only a picture still gets a title.
std::string thread_title(const std::vector<Json>& posts, std::string_view board, std::string_view opening)
{
    if (!posts.empty()) {
        if (std::string subject = html_decode_entities(str(posts[0], "sub")); !subject.empty())
            return subject;
        const std::string plain = html_to_plain(clean_comment(str(posts[0], "com")));
        if (!plain.empty())
            return std::string(utf8_cut(plain, kTitleBytes));
    }
    return concat({"/", board, "/ thread ", opening});
}

// A name may be followed by a trip and an ID, each added only if the post has it.
std::string author_of(const Json& post)
{
    std::string author = html_decode_entities(str(post, "name"));
    if (author.empty())
        author = "Anonymous";
    if (const std::string& trip = str(post, "trip"); !trip.empty())
        author += " " + trip;
    if (const std::string& id = str(post, "id"); !id.empty())
        author += concat({" (ID: ", id, ")"});
    return author;
}

/// Quotes of posts in this thread become anchors; other pages of the site, refs.
void native_links(Document& doc, const std::string& thread_ref)
{
    map_links(doc, [&](std::string& target) {
        std::string ref = forum_ref_from_web_url(target);
        if (ref.empty())
            return;
        // The "#" in the test keeps thread 12 from matching a ref to thread 123. What is left
        // after cutting the thread's ref is the bare anchor. A link that has no ref keeps its web
        // address.
        target = ref.starts_with(thread_ref + "#") ? ref.substr(thread_ref.size()) : std::move(ref);
    });
}

}  // namespace

Document fourchan_thread_document(const Json& answer, const ForumRef& ref)
{
    const std::string_view board = board_of(ref);
    const std::vector<Json>& posts = arr(answer, "posts");
    // Stays empty for a thread without posts, which still gets a title and the note below.
    const std::string opening = posts.empty() ? std::string() : number_text(posts[0]);
    const std::string path = concat({board, "/thread/", opening});

    Document doc;
    const NodeId thread = start_document(doc, thread_title(posts, board, opening));
    const ReplyTree tree = read_tree(posts);
    // The thread's own web address, against which the links in comments are read; native_links
    // then recognises them as pointing into this thread.
    const std::string base = concat({"https://", hosts::kFourChanBoards, "/", path});
    for (const std::size_t i : tree.order) {
        const Json& post = posts[i];
        const std::string& number = tree.numbers[i];
        // A top-level post has the number of posts as its parent, which is no valid position, so
        // it is tested before the parent's number is looked up.
        const NodeId message =
            add_message(doc, thread,
                        {.label = number,
                         .author = author_of(post),
                         .time = iso_from_unix(num(post, "time")),
                         .time_ref = chan_ref(path, "id:" + number),
                         .parent = tree.parents[i] < posts.size() ? tree.numbers[tree.parents[i]] : "",
                         .nest = true});
        // Only the opening post shows its subject as a heading.
        if (const std::string subject = html_decode_entities(str(post, "sub"));
            number == opening && !subject.empty())
            add_text_block(doc, message, NodeKind::Heading, subject, InlineKind::Strong);
        add_file(doc, message, post, board);
        // The comment was already cleaned by read_tree. A post with only a file has none.
        if (!tree.comments[i].empty())
            append_html(doc, message, tree.comments[i], base, Images::Named);
    }
    if (posts.empty())
        add_note(doc, doc.root, "Thread not found.");
    // Runs once all messages are in place, since it rewrites links that the document already
    // holds. The link to the web page is added afterwards so that it is not turned into a ref as
    // well.
    native_links(doc, chan_ref(path));
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
