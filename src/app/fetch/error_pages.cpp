/*
 * Builds the page shown when a fetch brought none. load_error_doc parses just the heading as
 * markup, which gives the document its first section; the helpers then append to that section or
 * below the root, so the order of the calls is the order on the page. The state in FetchShared
 * chooses the words: a changed Gemini certificate goes before a request for a client certificate,
 * and that before the plain error text. The browser, native and fediverse links depend on the
 * address alone, the Reddit feed on the error too.
 */
#include "app/fetch/error_pages.h"

#include <string>
#include <string_view>

#include "app/fetch/fetch_jobs.h"
#include "foundation/text.h"
#include "markup/markup.h"
#include "services/address_mapping.h"
#include "services/fediverse/federated_address.h"
#include "services/fediverse/mastodon_address.h"
#include "services/social/reddit_addresses.h"

namespace quorvel::app {

namespace {

constexpr std::string_view kExternal = "external:";

InlineSpan text_span(std::string_view text, InlineKind kind = InlineKind::Text)
{
    return {.kind = kind, .text = std::string(text)};
}

InlineSpan link_span(std::string_view text, std::string_view target)
{
    return {.kind = InlineKind::Link,
            .text = std::string(text),
            .attributes = SpanAttributes{.href = SharedString(target)}};
}

/// A paragraph at the end of the page's first section.
NodeId section_paragraph(Document& doc)
{
    // The root must have a child already, since front() on an empty list is undefined; the heading
    // that load_error_doc parses first provides it.
    return doc.create(NodeKind::Paragraph, doc.get(doc.root).children.front());
}

void append_spans(Document& doc, NodeId paragraph, std::initializer_list<InlineSpan> spans)
{
    for (const InlineSpan& span : spans)
        doc.append_span(paragraph, span);
}

/// The heading and the explanation of the page. Both enter it as text, so a label that a server gave stays
/// literal.
struct Wording {
    // A view is enough here because the headings are string literals, which outlive the page. The
    // explanation may be put together from a server's label, so it owns its text.
    std::string_view heading;
    std::string explanation;
};

Wording wording(const FetchShared& shared)
{
    // Tested before the certificate request, because after a changed certificate nothing was sent
    // that a status could answer.
    if (shared.gemini_change)
        return {
            "Server certificate changed",
            "This server presented a different certificate than on your earlier visit, so the request was "
            "not sent. Servers renew certificates, but this can also mean that someone intercepts the "
            "connection."};
    const CertRequest& request = shared.cert_request;
    switch (request.status) {
    // No certificate was asked for. The explanation stays empty, as add_body shows the error of
    // the fetch in its place.
    case 0: return {"Could not load page", {}};
    case 60:
        return {
            "This page asks who you are",
            "The server wants a client certificate. Gemini sites use one as your account: the server knows "
            "you by it from then on."};
    case 61:
        return {"Your identity is not allowed here",
                concat({"The server knows the certificate you sent (", request.sent_label,
                        ") but does not let it see this page."})};
    // Takes in each status other than 0, 60 and 61, such as Gemini's 62 for a certificate that is
    // not valid.
    default:
        return {"Your identity was not accepted",
                concat({"The server did not accept the certificate you sent (", request.sent_label, ")."})};
    }
}

bool is_web_address(std::string_view address)
{
    return address.starts_with("http://") || address.starts_with("https://");
}

void add_body(Document& doc, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    const Wording words = wording(shared);
    // Leaves out the address here, because add_certificate_rows gives it in a row of its own.
    if (shared.gemini_change) {
        doc.append_text(section_paragraph(doc), words.explanation);
        return;
    }
    doc.append_text(section_paragraph(doc), job.address, InlineKind::Code);
    if (shared.cert_request.status == 0) {
        doc.append_text(section_paragraph(doc), shared.error);
        return;
    }
    doc.append_text(section_paragraph(doc), words.explanation);
    doc.append_text(section_paragraph(doc), "Pick or create an identity in the Identities panel (Panels → "
                                            "Identities); the page reloads with it.");
}

void add_browser_links(Document& doc, const std::string& address)
{
    // Other schemes get no link here; add_fediverse_link looks after the addresses that it can
    // parse.
    if (!is_web_address(address))
        return;
    const NodeId paragraph = section_paragraph(doc);
    doc.append_span(paragraph, link_span("Open in browser", concat({kExternal, address})));
    // The second link joins the same paragraph, and only if the address has a native form; an
    // empty result means that it has none.
    if (const std::string native = native_url_for(address); !native.empty())
        append_spans(doc, paragraph, {text_span(" · "), link_span("Open as native view", native)});
}

void add_fediverse_link(Document& doc, const std::string& address)
{
    // The address may be an internal reference that a browser cannot open, so the link leads to
    // what web_url_for makes of it.
    if (parse_federated_ref(address) || parse_mastodon_ref(address))
        doc.append_span(doc.create(NodeKind::Paragraph, doc.root),
                        link_span("Open in browser", concat({kExternal, web_url_for(address)})));
}

/// "0123abcd 4567…": a digest in groups of eight.
std::string grouped(std::string_view digest)
{
    std::string text;
    // The last group may be shorter, as substr stops at the end: 20 digits give groups of 8, 8 and
    // 4. An empty digest gives an empty text, which add_row shows as unavailable.
    for (std::size_t at = 0; at < digest.size(); at += 8) {
        if (at > 0)
            text += ' ';
        text += digest.substr(at, 8);
    }
    return text;
}

void add_row(Document& doc, std::string_view label, std::string_view value)
{
    const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
    append_spans(doc, paragraph,
                 {text_span(concat({label, ": "}), InlineKind::Strong),
                  text_span(value.empty() ? "Unavailable" : value)});
}

// Reads gemini_change without a test, so it may be called only when that is set, as load_error_doc
// sees to.
void add_certificate_rows(Document& doc, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    add_row(doc, "Requested URL", job.address);
    add_row(doc, "Previously trusted SHA-256", grouped(shared.gemini_change->pinned));
    add_row(doc, "Presented SHA-256", grouped(shared.gemini_change->presented));
    // Both the peer and its details can be absent. The two fingerprints above come from
    // gemini_change and are shown either way.
    if (shared.gemini_peer && shared.gemini_peer->details) {
        const GeminiCertDetails& details = *shared.gemini_peer->details;
        add_row(doc, "Subject", details.subject);
        add_row(doc, "Issuer", details.issuer);
        add_row(doc, "Valid from", details.valid_from);
        add_row(doc, "Valid until", details.valid_until);
        add_row(doc, "Self-signed", gemini_self_signed_text(details));
    } else {
        add_row(doc, "Certificate metadata", "Unavailable from the TLS backend");
    }
    add_row(doc, "What now",
            "The warning icon in the address bar opens the Certificates panel: trust the new certificate and "
            "reload, or keep the old one.");
}

void add_reddit_feed(Document& doc, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    // Goes by the beginning of the error text, so whoever rewords that error must change this test
    // as well, or the feed is no longer offered.
    if (shared.client != "Reddit" || !shared.error.starts_with("HTTP 403"))
        return;
    // A Reddit reference is turned into its web address first; an address of another form goes to
    // reddit_rss_url as it is, and an empty answer means that there is no feed to offer.
    const std::string page = is_reddit_ref(job.address) ? web_url_for(job.address) : job.address;
    const std::string feed = reddit_rss_url(page);
    if (feed.empty())
        return;
    append_spans(doc, doc.create(NodeKind::Paragraph, doc.root),
                 {text_span("The Reddit JSON endpoint is blocked. "),
                  link_span("Try the Reddit RSS feed", feed), text_span(" (if still available).")});
}

}  // namespace

Document load_error_doc(const FetchJob& job)
{
    // Only the fixed headings of wording pass through the parser. Anything that varies is added
    // afterwards as spans.
    Document doc = parse_markup(concat({"# ", wording(*job.shared).heading, "\n"}));
    add_body(doc, job);
    add_browser_links(doc, job.address);
    add_fediverse_link(doc, job.address);
    if (job.shared->gemini_change)
        add_certificate_rows(doc, job);
    add_reddit_feed(doc, job);
    return doc;
}

}  // namespace quorvel::app
