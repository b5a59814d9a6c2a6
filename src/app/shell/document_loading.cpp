#include "app/shell/document_loading.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "app/library/stored_documents.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_loop.h"
#include "app/shell/start_paths.h"
#include "app/shell/tabs_and_titles.h"
#include "document/gallery_items.h"
#include "editing/span_surgery.h"
#include "foundation/charset.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"
#include "foundation/work_apart.h"
#include "import/directory_listing.h"
#include "import/fixed_layout.h"
#include "import/format_choice.h"
#include "import/pandoc.h"
#include "import/shown_part.h"
#include "markup/dialect/inline_writer.h"
#include "markup/markup.h"
#include "markup/xml.h"
#include "store/database.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kBinaryProbeBytes = 8192;

/// How long opening a file waits for it to answer: one on a stalled network mount, or a device that shows
/// as a regular file, may never do so.
constexpr std::chrono::seconds kOpenWait{2};

/// How long a text takes to be read as a document depends on what it holds more than on its length: inline
/// formulas, links or headings are read many times more slowly than prose, and a dozen megabytes of formulas
/// take a quarter of a second on a quiet machine. A text this long is read apart, so that a request to end
/// meanwhile is answered in time on a busy one. A shorter one is read on the window's thread, whose memory
/// serves the document's many small parts more quickly than another's.
constexpr std::size_t kParsedApartBytes = std::size_t{4} << 20;
/// Reading a text as a document is waited for however long it takes, but for a request to end.
constexpr std::chrono::hours kParseWait{24 * 365};

/// What is read of a file to open it.
struct OpenedFile {
    bool binary = false;
    FileContents contents;
    FileContents first_part;  ///< Of a file too large to open whole.
};

OpenedFile read_to_open(const std::string& path)
{
    // The bytes of a character past what may be shown tell whether its last character ends there.
    constexpr std::size_t kLongestCharacter = 4;
    OpenedFile opened;
    opened.binary = looks_like_binary(read_file_head(path, kBinaryProbeBytes).bytes);
    if (opened.binary)
        return opened;
    opened.contents = read_file(path);
    if (opened.contents.status == ReadStatus::TooLarge)
        opened.first_part = read_file_head(path, kShownPartBytes + kLongestCharacter);
    return opened;
}

Document cannot_open_page(const std::string& path, std::string_view reason)
{
    return parse_markup(
        concat({"# Cannot open ", escape_markup(path_title(path)), "\n\n", escape_markup(reason), "\n"}));
}

Document binary_file_page(const std::string& path)
{
    std::string text =
        concat({"# ", escape_markup(path_title(path)), "\n\n", markup_code_span(path), " is binary data"});
    if (const std::optional<FileStamp> stamp = file_stamp(path))
        text += concat({" (", format_byte_size(stamp->size), ")"});
    text += ", not a document; it is not shown as text.\n";

    std::error_code error;
    const std::string folder = std::filesystem::absolute(path, error).parent_path().string();
    if (!error && is_linkable_path(folder))
        text += concat({"\n[Its folder]", written_address(folder + '/'), "\n"});
    return parse_markup(text);
}

Document load_folder(const std::string& folder, std::string_view address)
{
    const std::string dir = canon_path(folder);
    std::cout << "Listed: " << dir << '\n';
    return parse_markup(directory_listing(dir, address.starts_with(kDataScheme) ? address : dir));
}

Document load_fixed_layout(const std::string& path)
{
    std::string error;
    const auto source = read_fixed_layout(path, &error);
    return source ? fixed_layout_document(*source) : cannot_open_page(path, error);
}

/// A missing file is one that the person is about to write; any other failure must not pass for that.
Document unread_file_page(BuffersState& state, const std::string& path, const FileContents& failure)
{
    std::cerr << "Failed to open document: " << path << '\n';
    if (failure.status == ReadStatus::Missing)
        return parse_markup(fallback_document());
    state.unreadable_paths.insert(path);
    return cannot_open_page(path, failure.error);
}

/// What a file's text reads as, found apart from what the program keeps of the files it has read.
struct ParsedText {
    Document doc;
    bool jats = false;
    std::optional<std::string> fault;  ///< Why an XML file could not be read, where it could not.
};

ParsedText parse_text(const std::string& path, std::string_view text)
{
    ParsedText parsed;
    parsed.jats = format_for_reading(text, path) == DocumentFormat::Jats;
    try {
        parsed.doc = parse_document(text, path);
        note_swept_runs(parsed.doc);
        if (!is_valid_utf8(text))
            if (const std::size_t stray = stray_utf8_bytes(text, detect_charset("", text)))
                parsed.doc.notices.push_back(stray_bytes_notice(stray));
    } catch (const std::invalid_argument& fault) {
        parsed.fault = fault.what();
    }
    return parsed;
}

Document taken_in(BuffersState& state, const std::string& path, ParsedText parsed)
{
    if (parsed.jats)
        state.jats_paths.insert(path);
    if (!parsed.fault)
        return std::move(parsed.doc);
    state.xml_failed_paths.insert(path);
    std::cerr << "Cannot import " << path << ": " << *parsed.fault << '\n';
    return xml_import_failure_page(*parsed.fault);
}

Document parse_file_text(BuffersState& state, const std::string& path, std::string_view text)
{
    return taken_in(state, path, parse_text(path, text));
}

/// Reads a file's text as a document on a thread of its own where it is long enough to take a while,
/// so that a request to end the program meanwhile is answered at once, with a blank page.
Document parse_opened_text(BuffersState& state, const std::string& path, std::string text)
{
    if (text.size() < kParsedApartBytes)
        return parse_file_text(state, path, text);
    // Held once, however often the work that reads it is handed on.
    const auto bytes = std::make_shared<const std::string>(std::move(text));
    std::optional<ParsedText> parsed = answer_within(
        WorkApart<ParsedText>([path, bytes] { return parse_text(path, *bytes); }), kParseWait, ending_asked);
    if (!parsed)
        return parse_markup(fallback_document());
    return taken_in(state, path, std::move(*parsed));
}

/// The beginning of a file too large to open, to its last whole line where that keeps most of what may be
/// shown, else to its last whole character, with a notice that says so.
Document first_part_page(BuffersState& state, const std::string& path, const FileContents& head)
{
    if (!head)
        return unread_file_page(state, path, head);
    const std::string_view text =
        std::string_view(head.bytes).substr(0, shown_part_end(head.bytes, kShownPartBytes, '\n'));
    Document doc = parse_file_text(state, path, text);
    const std::optional<FileStamp> stamp = file_stamp(path);
    doc.notices.insert(
        doc.notices.begin(),
        shown_part_notice(text.size(),
                          stamp ? concat({"this ", format_byte_size(stamp->size), " file"}) : "this file"));
    std::cout << "Opened the first part of: " << path << '\n';
    return doc;
}

Document load_file(BuffersState& state, const std::string& path)
{
    for (auto* findings :
         {&state.xml_failed_paths, &state.binary_paths, &state.jats_paths, &state.unreadable_paths})
        findings->erase(path);

    std::optional<OpenedFile> opened =
        answer_within(WorkApart<OpenedFile>([path] { return read_to_open(path); }), kOpenWait, ending_asked);
    if (!opened)
        return unread_file_page(
            state, path,
            {ReadStatus::Unreadable,
             {},
             fmt::format("The file did not answer within {} seconds.", kOpenWait.count())});
    if (opened->binary) {
        state.binary_paths.insert(path);
        std::cout << "Binary, not opened as text: " << path << '\n';
        return binary_file_page(path);
    }
    const FileContents& contents = opened->contents;
    if (contents.status == ReadStatus::TooLarge)
        return first_part_page(state, path, opened->first_part);
    if (!contents)
        return unread_file_page(state, path, contents);
    std::cout << "Opened: " << path << '\n';
    return parse_opened_text(state, path, std::move(opened->contents.bytes));
}

}  // namespace

bool may_be_image(std::string_view address)
{
    return database()->url_cache_kind(address) != CachedKind::NotImage;
}

bool opens_as_image(std::string_view path)
{
    if (const auto installed = strip_prefix(path, kDataScheme))
        return is_image_url(*installed);
    return is_image_address(path) && (!is_web_url(path) || may_be_image(path));
}

Document load_doc(App& app, const std::string& path)
{
    if (path.empty())
        return parse_markup(fallback_document());
    if (is_stored_revision_address(path)) {
        std::optional<Document> revision = load_stored_revision_ref(path);
        return revision ? std::move(*revision) : parse_markup("# Revision unavailable\n");
    }

    const std::string local = path.starts_with(kDataScheme) ? data_address_path(path) : path;
    if (local.empty())
        return parse_markup("# Bundled page unavailable\n");
    if (opens_as_image(path))
        return image_url_document(local);

    std::string error;
    const std::string file = resolve_open_path(local, &error);
    if (file.empty())
        return import_failure_page(local, error);
    if (is_fixed_layout_path(file))
        return load_fixed_layout(file);
    if (directory_exists(file))
        return load_folder(file, path);
    Document doc = load_file(app, file);
    if (file != local)
        std::ranges::move(import_notices(file), std::back_inserter(doc.notices));
    return doc;
}

std::string find_data_address(std::string_view name)
{
    for (const std::string_view folder : {"", "examples/"})
        if (std::string address = data_address(concat({folder, name})); !data_address_path(address).empty())
            return address;
    return {};
}

std::string find_help_path()
{
    return find_data_address("examples/help.md");
}

}  // namespace quorvel::app
