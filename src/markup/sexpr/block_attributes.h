#pragma once

#include "document/document.h"
#include "markup/sexpr/arguments.h"

namespace quorvel::sexpr {

/// A block element that is being read into its node.
struct Element {
    Document& doc;
    Node& node;
    const SExpr& form;
    /// The keywords right after the element's word.
    Keywords keywords;
    /// What follows those.
    Items content;
};

// Each of these sets the fields of the node, and takes from `content` whatever it has used up.

void read_label(Element& element);
/// `(h 2 ...)`, whose level is always 1 to 6.
void read_short_heading(Element& element);
/// `(heading 2 ...)`, whose level is optional and unbounded.
void read_heading(Element& element);
void read_page(Element& element);
void read_chrome(Element& element);
void read_aside(Element& element);
/// A note, whose "language" is its kind, or a code block.
void read_label_and_language(Element& element);
void read_thread(Element& element);
void read_message(Element& element);
void read_collection(Element& element);
void read_figure(Element& element);
void read_footnote(Element& element);
void read_reference(Element& element);
void read_include(Element& element);
void read_table(Element& element);
void read_row(Element& element);
void read_cell(Element& element);
void read_image(Element& element);
void read_stretch(Element& element);
void read_column(Element& element);

}  // namespace quorvel::sexpr
