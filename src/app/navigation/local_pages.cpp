/*
 * Answers questions about a local address before it is opened: whether it can be read, its form as
 * a folder, and whether the database holds a copy.
 */
#include "app/navigation/local_pages.h"

#include <filesystem>
#include <system_error>

#include "app/shell/document_buffers.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {

std::optional<std::string> why_missing(const std::string& page)
{
    std::error_code error;
    if (page.starts_with(kDataScheme) ? !data_address_path(page).empty()
                                      : std::filesystem::exists(page, error))
        return std::nullopt;
    // `exists` sets no error for a file that is simply absent, so the fixed text covers that case
    // and a missing installed page; other failures give the system's message.
    return error ? error.message() : "No such file or directory";
}

std::string folder_form(const std::string& path)
{
    if (!directory_exists(path))
        return path;
    const std::string folder = canon_path(path);
    // The root already ends in "/", and adding another would make it "//".
    return folder.ends_with('/') ? folder : folder + '/';
}

std::string stored_copy_address(const std::string& page)
{
    const bool remote = is_in_app_remote_url(page);
    if (!remote && (page.starts_with(kDataScheme) || !file_exists(page)))
        return {};
    // A remote page is looked up by its address, a file by the key made from its path.
    const auto stored = database()->find_imported_document(remote ? page : file_doc_key(page));
    return stored ? stored_document_address(stored->key) : std::string();
}

}  // namespace quorvel::app
