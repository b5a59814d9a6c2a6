/*
 * Recognises documents made of fixed pages by path or by response headers, orders names naturally,
 * and builds a document from a list of pages and an outline. No page reader is present here, so
 * reading returns an error message and no source. The document builder works on any source it is
 * given: it walks the outline once, opening nested sections and placing the pages that come before
 * each entry's page. Pages without a usable size become a paragraph with the reason.
 */
#include "import/fixed_layout.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/download_filename.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kNeedsPageLibrary = "PDF, DjVu and comic archives need a build with plinvet";
constexpr int kMaxOutlineLevel = 16;

constexpr std::array<std::string_view, 7> kExtensions = {".pdf", ".djv", ".djvu", ".cbz",
                                                         ".cbr", ".cb7", ".cbt"};

struct PageType {
    std::string_view content_type;
    std::string_view extension;
};

// Matched against a type already in lower case and without parameters, so the entries must be in
// lower case too. The extension is the one added to a name that lacks it.
constexpr std::array<PageType, 11> kPageTypes = {{
    {"application/pdf", ".pdf"},
    {"application/x-pdf", ".pdf"},
    {"image/vnd.djvu", ".djvu"},
    {"image/x-djvu", ".djvu"},
    {"image/djvu", ".djvu"},
    {"application/vnd.comicbook+zip", ".cbz"},
    {"application/x-cbz", ".cbz"},
    {"application/vnd.comicbook-rar", ".cbr"},
    {"application/x-cbr", ".cbr"},
    {"application/x-cb7", ".cb7"},
    {"application/x-cbt", ".cbt"},
}};

/// Types that servers give to any file, which leave the decision to its name.
constexpr std::array<std::string_view, 13> kGenericTypes = {"application/octet-stream",
                                                            "binary/octet-stream",
                                                            "application/download",
                                                            "application/force-download",
                                                            "application/x-download",
                                                            "application/zip",
                                                            "application/x-zip-compressed",
                                                            "application/x-zip",
                                                            "application/x-rar",
                                                            "application/vnd.rar",
                                                            "application/x-rar-compressed",
                                                            "application/x-tar",
                                                            "application/x-7z-compressed"};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

unsigned char lower(char c)
{
    // Only ASCII letters are folded. The unsigned result places bytes from 0x80 up after ASCII,
    // whether or not char is signed.
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

/// -1, 0 or 1 as the number at the start of `a` is below, equal to or above that of `b`; both move past it.
int compare_numbers(std::string_view& a, std::string_view& b)
{
    const auto take_run = [](std::string_view& text) {
        // When the digits reach the end the search gives npos, which is cut down to the length.
        const std::size_t end = std::min(text.find_first_not_of("0123456789"), text.size());
        const std::string_view run = text.substr(0, end);
        text.remove_prefix(end);
        return run;
    };
    const std::string_view run_a = take_run(a);
    const std::string_view run_b = take_run(b);
    const auto significant = [](std::string_view run) {
        // Both texts must start with a digit, or the size minus one would wrap. Stopping at the
        // last digit leaves "0" of "000" instead of an empty run.
        const std::size_t first = std::min(run.find_first_not_of('0'), run.size() - 1);
        return run.substr(first);
    };
    const std::string_view digits_a = significant(run_a);
    const std::string_view digits_b = significant(run_b);
    // Without leading zeros the longer run is the greater number. Comparing text instead of
    // converting it means that no length of digits can overflow.
    if (digits_a.size() != digits_b.size())
        return digits_a.size() < digits_b.size() ? -1 : 1;
    if (const int order = digits_a.compare(digits_b); order != 0)
        return order < 0 ? -1 : 1;
    // Equal values with different zeros still get an order: "7" comes before "007", whatever
    // follows the numbers.
    if (run_a.size() != run_b.size())
        return run_a.size() < run_b.size() ? -1 : 1;
    return 0;
}

/// -1, 0 or 1 in the natural order, before the final bytewise comparison.
int natural_compare(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        // For "page2" and "page10" the letters match one by one, then 2 and 10 are compared as
        // whole numbers, so "page2" comes first. Where only one side has a digit, the bytes are
        // compared as usual.
        if (is_digit(a.front()) && is_digit(b.front())) {
            if (const int order = compare_numbers(a, b); order != 0)
                return order;
            continue;
        }
        if (lower(a.front()) != lower(b.front()))
            return lower(a.front()) < lower(b.front()) ? -1 : 1;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    if (a.empty() == b.empty())
        return 0;
    // The text that ran out first is a prefix of the other, letter case aside, and goes before it.
    return a.empty() ? -1 : 1;
}

std::string trimmed_type(std::string_view content_type)
{
    // "Application/PDF; charset=x" gives "application/pdf". Without a semicolon the search returns
    // npos and the whole text is taken.
    std::string_view type = content_type.substr(0, content_type.find(';'));
    const std::size_t first = type.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
    return ascii_lower(type);
}

std::string extension_of(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string{} : ascii_lower(name.substr(dot));
}

/// Adds page `number` of the source under a parent, as its picture or, when it cannot be read, as the reason.
void add_page(Document& doc, NodeId parent, const FixedPage& page, int number)
{
    // A picture and an error paragraph get the same label, so page 3 is "page-3" whether it could
    // be read or not.
    const std::string label = "page-" + std::to_string(number);
    if (page.width >= 1 && page.height >= 1) {
        Node& node = doc.edit(doc.create(NodeKind::Page, parent));
        node.set_src(page.src);
        node.set_width(page.width);
        node.set_height(page.height);
        std::string alt = page.name;
        std::ranges::replace(alt, '"', '\'');
        node.set_alt(alt);
        node.set_label(label);
        return;
    }
    const NodeId paragraph = doc.create(NodeKind::Paragraph, parent);
    std::string text = "Page " + std::to_string(number) + " (" + page.name + ") could not be read";
    text += page.error.empty() ? "." : ": " + page.error;
    doc.append_text(paragraph, text);
    doc.edit(paragraph).set_label(label);
}

}  // namespace

bool is_fixed_layout_path(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // Addresses with a scheme and "://" are refused even if they end in ".pdf"; only plain paths
    // are matched.
    if (dot == std::string_view::npos || path.find("://") != std::string_view::npos)
        return false;
    const std::string_view extension = path.substr(dot);
    // The last dot belongs to a folder, as in "my.pdf/readme", so the file itself has no
    // extension.
    if (extension.find('/') != std::string_view::npos)
        return false;
    return std::ranges::find(kExtensions, ascii_lower(extension)) != kExtensions.end();
}

bool natural_less(std::string_view a, std::string_view b)
{
    if (a.empty())
        return !b.empty();
    if (const int order = natural_compare(a, b); order != 0)
        return order < 0;
    // Names that tie here differ only in letter case. Comparing bytes puts "Page" before "page"
    // and keeps distinct names from counting as equal when sorting.
    return a < b;
}

std::string fixed_layout_response_name(std::string_view address, std::string_view content_type,
                                       std::string_view content_disposition)
{
    const std::string type = trimmed_type(content_type);
    std::string name = download_filename(address, content_disposition);
    const std::string extension = extension_of(name);
    // A missing or generic type says nothing about the content, so the name must have a known
    // extension by itself.
    if (type.empty() || std::ranges::find(kGenericTypes, type) != kGenericTypes.end())
        return is_fixed_layout_path(name) ? name : std::string{};
    const auto row = std::ranges::find(kPageTypes, type, &PageType::content_type);
    if (row == kPageTypes.end())
        return {};
    // "scan.djv" sent as "image/djvu" keeps its name, since both endings mean the same format. A
    // name "report" sent as "application/pdf" becomes "report.pdf".
    if (extension == row->extension || (extension == ".djv" && row->extension == ".djvu"))
        return name;
    return name + std::string(row->extension);
}

bool fixed_layout_supported(std::string_view)
{
    return false;
}

std::optional<FixedLayoutSource> read_fixed_layout(const std::string&, std::string* error)
{
    // The caller may pass null when it does not want the reason.
    if (error)
        *error = kNeedsPageLibrary;
    return std::nullopt;
}

Document fixed_layout_document(const FixedLayoutSource& source)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    doc.meta.title = source.title;
    // The cap keeps the count, and the counter that runs one past it, within an int.
    const int count = static_cast<int>(std::min<std::size_t>(source.pages.size(), 1'000'000'000));
    std::vector<std::pair<int, NodeId>> open;  // the sections around the next page, outermost first
    const auto parent = [&] { return open.empty() ? root : open.back().second; };
    // The first page not yet placed. It only moves forward, so a page is added once even if the
    // outline jumps back.
    int next = 1;
    const auto add_pages_up_to = [&](int last) {
        for (; next <= std::min(last, count); ++next)
            add_page(doc, parent(), source.pages[static_cast<std::size_t>(next - 1)], next);
    };
    for (const FixedOutlineEntry& entry : source.outline) {
        // The pages before the entry's page still belong to the sections open so far. With entries
        // at pages 1 and 3, pages 1 and 2 go into the first section. An entry without a page opens
        // its section at the current place.
        if (entry.page >= 1)
            add_pages_up_to(entry.page - 1);
        const int level = std::clamp(entry.level, 1, kMaxOutlineLevel);
        // A section ends at the next entry of its own level or a higher one. After levels 1, 2 and
        // 3, another 2 closes the 3 and the old 2 and goes under the 1. A skipped level needs no
        // filler: a 3 right after a 1 nests directly in it.
        while (!open.empty() && open.back().first >= level)
            open.pop_back();
        const NodeId section = doc.create(NodeKind::Section, parent());
        doc.edit(section).level = level;
        const NodeId heading = doc.create(NodeKind::Heading, section);
        doc.edit(heading).level = level;
        doc.append_text(heading, entry.title.empty() ? "(untitled)" : entry.title);
        open.emplace_back(level, section);
    }
    // The pages after the last outline entry go into the innermost section still open, or under
    // the root when there is no outline.
    add_pages_up_to(count);
    if (source.pages.empty())
        doc.append_text(doc.create(NodeKind::Paragraph, root), "This document has no pages.");
    return doc;
}

}  // namespace quorvel
