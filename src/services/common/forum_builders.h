#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/document.h"

// The pieces of which every service page is made, so that all of them have one shape.

namespace quorvel::forum {

/// Gives an empty document its root, its title and a thread headed by that title. Answers the thread.
NodeId start_document(Document& doc, std::string_view title);

/// The same, with no heading on the thread.
NodeId start_listing(Document& doc, std::string_view title);

/// Appends a run, unless the text is empty.
void add_text(Document& doc, NodeId node, std::string_view text, InlineKind kind = InlineKind::Text);

/// Appends a link, and answers it for further settings.
InlineSpan& add_link(Document& doc, NodeId node, std::string_view text, std::string_view target,
                     InlineRole role = InlineRole::Normal);

/// Appends a link or, without a target, a run of the other kind. Answers it for further settings.
InlineSpan& add_link_or_text(Document& doc, NodeId node, std::string_view text, std::string_view target,
                             InlineKind otherwise = InlineKind::Text);

/// Appends a metadata link that stays on the web, since `map_links` leaves it alone.
void add_external_link(Document& doc, NodeId node, std::string_view text, std::string_view target);

/// Appends a metadata run, unless the text is empty.
void add_meta(Document& doc, NodeId node, std::string_view text);

/// Appends " · " where one is due: not first, and not in a `Metadata` node, which has its own glue.
void add_sep(Document& doc, NodeId node);

/// Appends a metadata run that says what it is (`name`) and holds its raw `value`, unless the text is empty.
void add_field(Document& doc, NodeId node, std::string_view text, std::string_view name,
               std::string_view value = {});

/// Appends the "published" field for a time as the service gives it, unless that is empty.
void add_published(Document& doc, NodeId node, std::string_view time);

/// Appends an author, linked if there is a profile, unless the name is empty.
void add_author(Document& doc, NodeId node, std::string_view name, std::string_view profile);

/// Appends a paragraph of emphasised text: a notice about the page.
void add_note(Document& doc, NodeId parent, std::string_view text);

/// Appends a block that holds one text, and answers the block.
NodeId add_text_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text,
                      InlineKind style = InlineKind::Text);

/// Appends a block that holds one link, and answers the block.
NodeId add_link_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text,
                      std::string_view target, InlineRole role = InlineRole::Normal);

/// Appends an `Article`, the entry of a listing, and answers it.
NodeId add_entry(Document& doc, NodeId parent, std::string_view label);

/// What stands at the head of a message.
struct MsgHead {
    std::string label;   ///< By which "#id:" links find the message.
    std::string author;  ///< Empty for a removed author.
    std::string author_ref;
    std::string time;  ///< As the service gives it.
    std::string time_ref;
    std::string parent;  ///< The label of the message that this one answers.
    bool nest = false;   ///< Show it below that message.
    std::string score;
};

/// Appends a message with its head, and answers it for the body to go under.
NodeId add_message(Document& doc, NodeId parent, const MsgHead& head);

/// What becomes of the images in a body of HTML.
enum class Images { Named, Shown };

/// Appends the blocks of some HTML, whose addresses are relative to `base`.
void append_html(Document& doc, NodeId node, std::string_view html, std::string_view base, Images images);

/// Appends plain text as paragraphs: a blank line parts them, any other line ending is a line break.
void append_plain(Document& doc, NodeId node, std::string_view text);

/// Lets `rewrite` change the target of every link that has one and is not "external".
void map_links(Document& doc, const std::function<void(std::string& target)>& rewrite);

}  // namespace quorvel::forum
