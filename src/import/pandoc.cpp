/*
 * Converts packaged documents to markup and keeps the results in a cache, one folder for each
 * source path. An import first compares the stamp recorded in that folder with the file's present
 * one; if they differ, it opens the file as a zip archive, converts it, and writes the markup,
 * pictures, notices and new stamp into a temporary folder that is then renamed into place. Formats
 * without a converter in the table end in an error. The messages for a failed import rely on the
 * same table and on the path that conversion errors begin with.
 */
#include "import/pandoc.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/sha256.h"
#include "foundation/temporary_siblings.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/archive/package_formats.h"
#include "import/directory_listing.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

/// The formats that are imported, in the order in which they are listed to the person.
constexpr std::string_view kImportExtensions[] = {
    ".epub",      ".docx",     ".odt", ".rtf",     ".rst", ".tex",   ".latex", ".typ", ".textile", ".wiki",
    ".mediawiki", ".dokuwiki", ".dbk", ".docbook", ".fb2", ".ipynb", ".opml",  ".man", ".pod",     ".t2t",
    ".muse",      ".creole",   ".dj",  ".djot",    ".csv", ".tsv",   ".bib",   ".ris", ".jira",
};

/// Records the stamp of the file that the markup beside it was converted from.
constexpr std::string_view kSourceStampFile = "source-stamp";

/// Holds what the program says of the converted file, which is no text of its markup: a notice a line, after
/// the word that tells whether it says that only part of the file is shown.
constexpr std::string_view kNoticesFile = "notices";
constexpr std::string_view kPartNotice = "part";
constexpr std::string_view kOtherNotice = "note";

/// Raised whenever the same file would now convert to other markup, so that what was converted before is
/// converted again.
constexpr int kConversionEdition = 5;

/// The converters of our own, by extension.
using Converter = std::optional<ConvertedDocument> (*)(ZipArchive&, std::string*);

struct OwnConverter {
    std::string_view extension;
    Converter convert;
};

// The table decides between converting here and reporting that pandoc is missing. Whether a path
// is imported at all is decided by kImportExtensions, so a new format has to be in both.
constexpr OwnConverter kOwnConverters[] = {
    {".epub", convert_epub},
    {".docx", convert_docx},
    {".odt", convert_odt},
};

// Only the last part of the path counts, so a dot in a folder's name is no extension. "a.b/notes"
// and ".epub" give nothing, and "x.tar.gz" gives ".gz".
std::string_view extension_of(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}

Converter own_converter(std::string_view path)
{
    for (const auto& [extension, convert] : kOwnConverters)
        if (equals_ci(extension_of(path), extension))
            return convert;
    return nullptr;
}

// The name comes from the path alone, not from the content, so a changed file finds its old folder
// again and the stamp tells that it is out of date. The result is empty when there is no cache
// directory, which callers have to check before adding to it.
std::string import_folder(const std::string& path)
{
    const std::string cache = cache_dir();
    if (cache.empty())
        return {};
    return concat({cache, "/import/", sha256_hex(canonical_or_same(path)).substr(0, 24)});
}

// A file of 1200 bytes modified at 987654321 gives "1200 987654321 edition 5" and a line break.
// The whole text is compared, so a change of size, time or edition each makes the conversion
// stale.
std::string stamp_text(const FileStamp& stamp)
{
    return concat({std::to_string(stamp.size), " ", std::to_string(stamp.modified_ns), " edition ",
                   std::to_string(kConversionEdition), "\n"});
}

bool is_current(const std::string& folder, const std::string& markdown, const FileStamp& stamp)
{
    // The markup is looked for as well, since a stamp may be left in a folder from which the
    // markup was removed.
    const FileContents recorded = read_file(concat({folder, "/", kSourceStampFile}), kKibibyte);
    return recorded && recorded.bytes == stamp_text(stamp) && file_exists(markdown);
}

/// Front matter carries the title and authors into the markup.
std::string front_matter(const DocumentMeta& meta)
{
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash just
    // added before a quote would be doubled too, and the quote would end the value early.
    const auto quoted = [](std::string_view value) {
        return concat({"\"", replace_all(replace_all(value, "\\", "\\\\"), "\"", "\\\""), "\""});
    };
    std::string lines;
    // Each entry takes one line, so a value with a line break is left out, as is an empty one.
    for (const auto& [key, value] :
         {std::pair{"title", meta.title}, {"author", meta.author}, {"lang", meta.lang}})
        if (!value.empty() && !contains(value, '\n'))
            append_separated(lines, "\n", concat({key, ": ", quoted(value)}));
    return lines;
}

// Line breaks within a notice become spaces, because import_notices takes each line for a notice
// of its own.
std::string notices_text(const std::vector<SourceNotice>& notices)
{
    std::string text;
    for (const SourceNotice& notice : notices)
        text += concat(
            {notice.shows_part ? kPartNotice : kOtherNotice, " ", replace_all(notice.text, "\n", " "), "\n"});
    return text;
}

/// Writes the markup and its pictures into a fresh folder, which then takes the place of the old one, so
/// that nobody meets half a conversion.
bool write_import(ConvertedDocument& converted, ZipArchive& archive, const std::string& folder,
                  const std::string& markdown_name, const FileStamp& stamp, std::string& error)
{
    // A folder of this writer's own, which the next start clears should a kill leave it.
    const std::string building = next_temporary_sibling(folder);
    std::error_code failure;
    // Each call sets the error code afresh, so what is checked below is only whether the folders
    // could be created.
    std::filesystem::remove_all(building, failure);
    std::filesystem::create_directories(building + "/" + std::string(kPictureFolder), failure);
    if (failure) {
        error = "cannot create " + building + ": " + failure.message();
        return false;
    }
    // The reason is taken by value: one caller passes the error string itself, and another a
    // message built from the code that the removal here overwrites.
    const auto give_up = [&](std::string reason) {
        std::filesystem::remove_all(building, failure);
        error = std::move(reason);
        return false;
    };
    // The converter only names the pictures; their bytes are read from the archive here, which is
    // why the archive has to stay open until now.
    for (const PackagedPicture& picture : converted.pictures) {
        const std::optional<std::string> bytes = read_zip_entry(archive, picture.entry, &error);
        if (!bytes)
            return give_up(error);
        if (!write_new_file(concat({building, "/", picture.file}), *bytes))
            return give_up("cannot write " + picture.file);
    }
    // The front matter has to be in the document before it is serialized below, or the markup
    // would lack the title and authors.
    converted.doc.meta.front_matter = front_matter(converted.doc.meta);
    if (!write_new_file(concat({building, "/", markdown_name}), serialize_markup(converted.doc)) ||
        !write_new_file(concat({building, "/", kNoticesFile}), notices_text(converted.doc.notices)) ||
        !write_new_file(concat({building, "/", kSourceStampFile}), stamp_text(stamp)))
        return give_up("cannot write the converted markup");

    // A folder cannot be renamed onto one that still has files in it, so the old one goes first.
    std::filesystem::remove_all(folder, failure);
    std::filesystem::rename(building, folder, failure);
    if (failure)
        return give_up("cannot replace " + folder + ": " + failure.message());
    return true;
}

ImportResult convert_here(const std::string& path, Converter convert)
{
    ImportResult result{.markdown_path = import_markdown_path(path)};
    const std::string folder = import_folder(path);
    // The stamp is taken before the file is read. If the file changes in between, the older stamp
    // is recorded and the next import converts again; taken afterwards, it would pass old content
    // off as new.
    const std::optional<FileStamp> stamp = file_stamp(path);
    if (folder.empty()) {
        result.error = "no cache directory";
        return result;
    }
    if (!stamp) {
        result.error = "cannot read " + path;
        return result;
    }
    // A hit returns before the file's content is read, so opening an unchanged file again costs
    // only the stamp check.
    if (is_current(folder, result.markdown_path, *stamp)) {
        result.ok = true;
        return result;
    }

    FileContents file = read_file(path);
    if (!file) {
        result.error = concat({"cannot read ", path, ": ", file.error});
        return result;
    }
    // The archive takes over the bytes. If it cannot be opened or converted, the reason is left in
    // the result's error and both later steps are skipped.
    std::optional<ZipArchive> archive = open_zip(std::move(file.bytes), &result.error);
    std::optional<ConvertedDocument> converted;
    if (archive)
        converted = convert(*archive, &result.error);
    if (converted) {
        const std::string name = std::filesystem::path(result.markdown_path).filename().string();
        result.ok = write_import(*converted, *archive, folder, name, *stamp, result.error);
    }
    // Only failures from the archive onwards get the path in front; the returns above already name
    // it in their own words.
    if (!result.ok)
        result.error = concat({path, ": ", result.error});
    return result;
}

/// The error without the path that it begins with.
std::string_view reason_of(std::string_view path, std::string_view error)
{
    // "/a/b.epub: bad entry" gives "bad entry", while "cannot read /a/b.epub" does not begin with
    // the path and is kept whole.
    const std::optional<std::string_view> reason = strip_prefix(error, concat({path, ": "}));
    return reason ? *reason : error;
}

}  // namespace

// Goes by the extension alone, in any case, without looking at the file: "BOOK.EPUB" is accepted.
bool is_pandoc_path(std::string_view path)
{
    const std::string_view extension = extension_of(path);
    for (const std::string_view known : kImportExtensions)
        if (equals_ci(extension, known))
            return true;
    return false;
}

bool pandoc_available()
{
    return false;
}

std::vector<std::string> pandoc_extensions()
{
    return {std::begin(kImportExtensions), std::end(kImportExtensions)};
}

// The markup is named after the source: "report.docx" becomes "report.md" in the import folder. A
// name such as ".docx" has itself as its stem and becomes "document.md", so that the markup is no
// hidden file.
std::string import_markdown_path(const std::string& path)
{
    const std::string folder = import_folder(path);
    if (folder.empty())
        return {};
    const std::string stem = std::filesystem::path(path).stem().string();
    return concat({folder, "/", stem.empty() || stem.starts_with('.') ? "document" : stem, ".md"});
}

std::vector<SourceNotice> import_notices(const std::string& markdown_path)
{
    const FileContents file = read_file(
        concat({std::filesystem::path(markdown_path).parent_path().string(), "/", kNoticesFile}), kMebibyte);
    std::vector<SourceNotice> notices;
    for (const std::string_view line : split_lines(file.bytes)) {
        // The first space parts the leading word from the notice, which may contain further
        // spaces. A word other than the one for a part counts as a plain note, and a line without
        // text is skipped.
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos || line.substr(space + 1).empty())
            continue;
        notices.push_back({.text = std::string(line.substr(space + 1)),
                           .shows_part = line.substr(0, space) == kPartNotice});
    }
    return notices;
}

ImportResult import_via_pandoc(const std::string& path)
{
    if (const Converter convert = own_converter(path))
        return convert_here(path, convert);
    return {.error = "pandoc not found"};
}

std::string import_failure_message(std::string_view path, std::string_view error)
{
    if (!own_converter(path))
        return "Import failed (need pandoc on PATH)";
    return concat(
        {"Import failed: ", std::filesystem::path(path).filename().string(), ": ", reason_of(path, error)});
}

Document import_failure_page(std::string_view path, std::string_view error)
{
    // The path and the reason are escaped in both pages, since characters in them would otherwise
    // be read as markup.
    if (!own_converter(path))
        return parse_markup(
            concat({"# Import failed\n\n", markup_code_span(path),
                    " is read through **pandoc**: install it, or see the console for pandoc's error.\n"}));
    return parse_markup(concat({"# Import failed\n\n", markup_code_span(path),
                                " could not be read: ", escape_markup(reason_of(path, error)), ".\n"}));
}

// Removing the stamp is enough, because is_current then finds nothing that matches; the old markup
// stays readable until a new conversion replaces it.
void invalidate_import(const std::string& path)
{
    if (const std::string folder = import_folder(path); !folder.empty())
        remove_file(concat({folder, "/", kSourceStampFile}));
}

}  // namespace quorvel
