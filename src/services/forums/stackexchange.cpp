/*
 * Turns the parsed JSON answers of the Stack Exchange API into documents: a list of questions, a
 * question with its answers, or a user with their posts. Each public function starts a document,
 * adds one entry or message for each element of "items", and closes a filled page with a pager and
 * a link to the web. A question page is built through QuestionThread, which needs the comments up
 * front, then the answers, and the rewriting of links last. Names and titles arrive with HTML
 * entities and are decoded here, while bodies are passed on as HTML.
 */
#include "services/forums/stackexchange.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"

namespace quorvel {
namespace {

using namespace forum;

// Used both to recognise a tag's list in a ref and to build the links to it, so the two directions
// stay in step.
constexpr std::string_view kTagged = "questions/tagged/";

/// The "items" of an answer that the caller may not have asked for.
const std::vector<Json>& items_of(const Json* answer)
{
    // Static, so that the reference returned for a null answer does not point into a dead local.
    static const Json absent;
    return arr(answer ? *answer : absent, "items");
}

// For fields shown as plain text, where an entity left as it is would be visible to the reader.
std::string decoded(const Json& item, std::string_view key)
{
    return html_decode_entities(str(item, key));
}

std::string votes(const Json& item)
{
    return count(num(item, "score"), "vote", "votes");
}

// Callers that put words in front of the time test it for emptiness first, so that no bare "asked"
// or "member since" appears.
std::string created(const Json& item)
{
    return iso_from_unix(num(item, "creation_date"));
}

// Stays in the community of the current ref: question 42 gets the path "questions/42".
// make_links_native compares link targets with this form, so both must come from here.
std::string question_ref(const ForumRef& ref, std::int64_t question, std::string_view fragment = {})
{
    return sibling_ref(ref, "questions/" + std::to_string(question), fragment);
}

std::string owner_name(const Json& item)
{
    return decoded(item["owner"], "display_name");
}

std::string owner_link(const Json& item)
{
    // A copy, because make_native changes the text in place.
    std::string link = str(item["owner"], "link");
    make_native(link, "stackexchange:");
    return link;
}

void add_tags(Document& doc, NodeId node, const Json& item, const ForumRef& ref)
{
    for (const Json& tag : arr(item, "tags")) {
        // Checked before the separator is added, so a skipped tag leaves no stray separator
        // behind.
        if (!tag.is_string())
            continue;
        add_sep(doc, node);
        // The tag is encoded because names such as "c#" hold characters with a meaning in a ref:
        // it becomes "questions/tagged/c%23", which se_list_document decodes again for its title.
        add_link(doc, node, tag.text, sibling_ref(ref, concat({kTagged, url_encode(tag.text)})),
                 InlineRole::Metadata);
    }
}

void add_question_entry(Document& doc, NodeId thread, const Json& item, const ForumRef& ref)
{
    const std::int64_t id = num(item, "question_id");
    const NodeId entry = add_entry(doc, thread, std::to_string(id));
    add_link_heading(doc, entry, decoded(item, "title"), question_ref(ref, id));

    const NodeId record = doc.create(NodeKind::Metadata, entry);
    // Only an accepted answer's id above zero earns the tick, which is then appended to the answer
    // count.
    const char* const tick = num(item, "accepted_answer_id") > 0 ? " ✓" : "";
    add_field(doc, record, votes(item), "score");
    add_field(doc, record, count(num(item, "answer_count"), "answer", "answers") + tick, "answers");
    add_field(doc, record, count(num(item, "view_count"), "view", "views"), "views");
    add_tags(doc, record, item, ref);
    // Without a date the field is left out; otherwise the short form is shown and the full time
    // goes along as the field's value.
    if (const std::string time = created(item); !time.empty())
        add_field(doc, record, "asked " + short_time(time), "published", time);
    add_author(doc, record, owner_name(item), owner_link(item));
}

/// Appends a question and its answers to a thread, each followed by its comments.
class QuestionThread {
public:
    // Adds the question at once, so the comments must be sorted by post before that: add_question
    // already looks up its own. A null `comments` gives an empty table.
    QuestionThread(Document& doc, const Json& question, const Json* comments, const ForumRef& ref)
        : doc_(doc), ref_(ref), id_(num(question, "question_id")),
          thread_(start_document(doc, decoded(question, "title")))
    {
        for (const Json& comment : items_of(comments))
            comments_[num(comment, "post_id")].push_back(&comment);
        add_question(question);
    }

    // Answers appear in the order of the calls, each directly followed by its comments.
    void add_answer(const Json& answer)
    {
        const std::int64_t id = num(answer, "answer_id");
        MsgHead head = post_head(answer, id);
        if (answer["is_accepted"].boolean)
            head.score += " · accepted";
        add_body(add_message(doc_, thread_, head), answer, Images::Shown);
        add_comments(id);
    }

    /// Links within the community become refs, and those within this question anchors.
    void make_links_native()
    {
        // The captured texts are built once for all links. In question 12, a target that is this
        // question's ref followed by "#id:7" is cut down to "#id:7". Requiring the '#' right after
        // the number keeps question 123 from matching, and leaves a link to the question without a
        // fragment whole.
        map_links(doc_, [community = sibling_ref(ref_, {}) + '/',
                         self = question_ref(ref_, id_)](std::string& target) {
            if (make_native(target, community) && target.starts_with(self + '#'))
                target.erase(0, self.size());
        });
    }

private:
    // The question is the first message of the thread and the only one with a heading, counts and
    // tags. Its comments come last, after the message is complete.
    void add_question(const Json& question)
    {
        const NodeId message = add_message(doc_, thread_, post_head(question, id_));
        add_strong_heading(doc_, message, decoded(question, "title"));
        add_body(message, question, Images::Shown);
        const NodeId caption = doc_.create(NodeKind::Caption, message);
        add_meta(doc_, caption, count(num(question, "answer_count"), "answer", "answers"));
        add_sep(doc_, caption);
        add_meta(doc_, caption, count(num(question, "view_count"), "view", "views"));
        add_tags(doc_, caption, question, ref_);
        add_comments(id_);
    }

    void add_comments(std::int64_t post)
    {
        // The lookup creates an empty list for a post without comments, so the loop does nothing
        // then; it is also why this method cannot be const.
        for (const Json* comment : comments_[post]) {
            // The "c" keeps the label of comment 7 apart from that of post 7. The parent is the
            // plain post id, the same text that post_head uses as the label. A score of zero is
            // not shown.
            const MsgHead head{
                .label = "c" + std::to_string(num(*comment, "comment_id")),
                .author = owner_name(*comment),
                .author_ref = owner_link(*comment),
                .time = created(*comment),
                .parent = std::to_string(post),
                .nest = true,
                .score = num(*comment, "score") != 0 ? votes(*comment) : "",
            };
            add_body(add_message(doc_, thread_, head), *comment, Images::Named);
        }
    }

    // The time links to the post within the question's page, so the ref is built from `id_` even
    // for an answer: answer 9 of question 5 gets question 5 with the fragment "id:9".
    MsgHead post_head(const Json& post, std::int64_t id) const
    {
        return {
            .label = std::to_string(id),
            .author = owner_name(post),
            .author_ref = owner_link(post),
            .time = created(post),
            .time_ref = question_ref(ref_, id_, "id:" + std::to_string(id)),
            .score = votes(post),
        };
    }

    void add_body(NodeId message, const Json& item, Images images)
    {
        append_html(doc_, message, str(item, "body"), web_root(ref_), images);
    }

    Document& doc_;
    // Held by reference, like the document, so the caller's objects must outlive the thread.
    const ForumRef& ref_;
    std::int64_t id_;
    NodeId thread_;
    // Comments by the id of their post, in the order received. The pointers lead into the caller's
    // JSON, which must stay alive and unchanged until the last answer is added.
    std::unordered_map<std::int64_t, std::vector<const Json*>> comments_;
};

void add_profile(Document& doc, NodeId thread, const Json& user)
{
    add_strong_heading(doc, thread, decoded(user, "display_name"));
    const NodeId caption = doc.create(NodeKind::Caption, thread);
    add_meta(doc, caption, std::to_string(num(user, "reputation")) + " reputation");
    // Cuts the ISO time to its date: "2015-03-02T10:00:00Z" becomes "2015-03-02". Each optional
    // part brings its own separator, so a missing one leaves no gap.
    if (const std::string joined = created(user); !joined.empty())
        add_meta(doc, caption, concat({" · member since ", before_any(joined, "T")}));
    if (const std::string location = decoded(user, "location"); !location.empty())
        add_meta(doc, caption, " · " + location);
    if (const std::string& website = str(user, "website_url"); !website.empty()) {
        add_sep(doc, caption);
        add_link(doc, caption, website, website, InlineRole::Metadata);
    }
}

using QuestionsOfAnswers = std::unordered_map<std::int64_t, std::int64_t>;

// Any type other than "answer" is treated as a question. An answer needs the table to find its
// question, because its own id does not name a page here.
void add_user_post(Document& doc, NodeId thread, const Json& post, const QuestionsOfAnswers& questions,
                   const ForumRef& ref)
{
    const std::int64_t id = num(post, "post_id");
    const std::string label = std::to_string(id);
    const bool is_answer = str(post, "post_type") == "answer";

    // An answer starts with the link given by the service and keeps it if its question is unknown.
    // With the table saying that answer 9 belongs to question 5, the target becomes question 5
    // with the fragment "id:9", as in post_head.
    std::string target = is_answer ? str(post, "link") : question_ref(ref, id);
    if (const auto found = questions.find(id); is_answer && found != questions.end() && found->second > 0)
        target = question_ref(ref, found->second, "id:" + label);
    std::string title = decoded(post, "title");
    // Gives the heading some text to click, such as "Answer 9".
    if (title.empty())
        title = (is_answer ? "Answer " : "Question ") + label;

    const NodeId entry = add_entry(doc, thread, label);
    add_link_heading(doc, entry, title, target);
    const NodeId record = doc.create(NodeKind::Metadata, entry);
    add_field(doc, record, is_answer ? "answer" : "question", "type");
    add_field(doc, record, votes(post), "score");
    add_published(doc, record, created(post));
}

}  // namespace

Document se_list_document(const Json& listing, const ForumRef& ref)
{
    Document doc;
    // Holds a value only for a path under the tag prefix; any other path is titled as recent
    // questions.
    const auto tag = strip_prefix(ref.path, kTagged);
    const std::string label = tag ? "Questions tagged " + percent_decode(*tag) : "Recent questions";
    const NodeId thread = start_document(doc, ref.host + " — " + label);
    for (const Json& item : items_of(&listing))
        add_question_entry(doc, thread, item, ref);
    if (items_of(&listing).empty())
        add_note(doc, doc.root, "No questions.");
    add_pager(doc, ref, listing["has_more"].boolean, "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document se_question_document(const Json& question, const Json& answers, const Json* comments,
                              const ForumRef& ref)
{
    Document doc;
    // Must come before front() below, which is undefined on an empty list.
    if (items_of(&question).empty()) {
        start_document(doc, ref.host);
        add_note(doc, doc.root, "Question not found.");
        return doc;
    }
    QuestionThread thread(doc, items_of(&question).front(), comments, ref);
    for (const Json& answer : items_of(&answers))
        thread.add_answer(answer);
    // Runs after the last body is in, so that its links are included, and before the pager and the
    // web link are added, so that those are not rewritten.
    thread.make_links_native();
    add_pager(doc, ref, answers["has_more"].boolean, "More answers");
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document se_user_document(const Json& user, const Json& posts, const Json* answers, const ForumRef& ref)
{
    Document doc;
    // Read before the check for an empty answer, because the title is needed in both cases;
    // without a name the title is the host alone.
    const Json& profile = user.at("items/0");
    std::string title = decoded(profile, "display_name");
    append_separated(title, " — ", ref.host);
    const NodeId thread = start_document(doc, title);
    if (items_of(&user).empty()) {
        add_note(doc, thread, "No such user.");
        add_web_link(doc, doc.root, ref);
        return doc;
    }
    // Later pages show only further posts, so the profile is not repeated.
    if (ref.page <= 1)
        add_profile(doc, thread, profile);

    // Filled before the posts are added. With null `answers` it stays empty, and answers then keep
    // the service's own links.
    QuestionsOfAnswers questions;
    for (const Json& answer : items_of(answers))
        questions[num(answer, "answer_id")] = num(answer, "question_id");
    for (const Json& post : items_of(&posts))
        add_user_post(doc, thread, post, questions, ref);
    if (items_of(&posts).empty())
        add_note(doc, doc.root, "No posts.");
    add_pager(doc, ref, posts["has_more"].boolean, "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
