/*
 * Checks how the credentials of the catalogue services are validated, packed into a ten-line
 * command, read from the user's file and saved back. The values travel by position in the command
 * but by name in the file, so the tests pin both forms. Tests that touch the disk first create
 * ScopedUserDirs, since the path of the file is taken from the user directories. The environment
 * and the no-save switch are shared by the whole process, so a test that changes one restores it
 * before it ends.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "services/search/catalog_credentials.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The enumerator doubles as the index into values, so the order of CatalogKey must match the order
// of the array.
std::string value_of(const CatalogCredentials& credentials, CatalogKey key)
{
    return credentials.values[static_cast<std::size_t>(key)];
}

TEST(CatalogCredentials, AcceptPrintableValuesWithoutBlanks)
{
    // Empty is valid because it stands for a key that is not set.
    EXPECT_TRUE(valid_catalog_credential(""));
    EXPECT_TRUE(valid_catalog_credential(std::string(511, '~')));
    // The longest value accepted above has 511 characters, so 512 is the first refused length. The
    // others fail on a blank, a tab, a carriage return, a letter outside ASCII and the DEL
    // character.
    for (const std::string& value : {std::string(512, 'a'), std::string{"a b"}, std::string{"a\tb"},
                                     std::string{"tok\r"}, std::string{"é"}, std::string{"a\x7f"}})
        EXPECT_FALSE(valid_catalog_credential(value)) << value;
}

TEST(CatalogCredentials, TravelAsTenLines)
{
    CatalogCredentials credentials;
    credentials.values[2] = "rawg";
    credentials.values[9] = "token";
    const std::string command = catalog_credentials_command(credentials);
    // Ten values need nine line breaks: two before index 2, seven between it and index 9, and none
    // at the end.
    EXPECT_EQ(command, "\n\nrawg\n\n\n\n\n\n\ntoken");
    EXPECT_EQ(parse_catalog_credentials_command(command)->values, credentials.values);

    const auto empty = parse_catalog_credentials_command(std::string(9, '\n'));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // Eight breaks make nine lines and ten make eleven, so both counts are refused. The last two
    // texts have the right count but hold an invalid value.
    for (const std::string& text : {std::string{}, std::string(8, '\n'), std::string(10, '\n'),
                                    std::string(9, '\n') + "a b", "x\r" + std::string(9, '\n')})
        EXPECT_FALSE(parse_catalog_credentials_command(text)) << text;
}

TEST(CatalogCredentials, AreReadFromTheFileLineByLine)
{
    const test::ScopedUserDirs dirs;
    // The last valid line of a key wins, so "not valid" with its blank leaves "second" in place.
    // Names match by case and blanks around the equals sign are not trimmed. The final line counts
    // without a line break.
    ASSERT_TRUE(write_file_atomic(catalog_credentials_path(), "# mine\r\n"
                                                              "rawg_api_key=first\r\n"
                                                              "rawg_api_key=second\r\n"
                                                              "rawg_api_key=not valid\n"
                                                              "discogs_token = spaced\n"
                                                              "TMDB_API_KEY=capital\n"
                                                              "tmdb_read_token=\n"
                                                              "matrix_homeserver=hs.test"));
    const CatalogCredentials loaded = load_catalog_credentials();
    EXPECT_EQ(value_of(loaded, CatalogKey::RawgApiKey), "second");
    EXPECT_EQ(value_of(loaded, CatalogKey::DiscogsToken), "");
    EXPECT_EQ(value_of(loaded, CatalogKey::TmdbApiKey), "");
    EXPECT_EQ(value_of(loaded, CatalogKey::MatrixHomeserver), "hs.test");

    const char* variable = catalog_key_info(CatalogKey::MatrixHomeserver).env_var;
    ::setenv(variable, "", 1);
    // An empty variable counts as unset, so the value from the file applies.
    EXPECT_FALSE(catalog_credential_from_environment(CatalogKey::MatrixHomeserver));
    EXPECT_EQ(effective_catalog_credential(CatalogKey::MatrixHomeserver), "hs.test");
    ::setenv(variable, "other server", 1);
    // A variable that is set beats the file, even with a blank that the file format would refuse.
    EXPECT_TRUE(catalog_credential_from_environment(CatalogKey::MatrixHomeserver));
    EXPECT_EQ(effective_catalog_credential(CatalogKey::MatrixHomeserver), "other server");
    ::unsetenv(variable);
}

TEST(CatalogCredentials, AreSavedWhereOnlyTheirOwnerCanReadThem)
{
    const test::ScopedUserDirs dirs;
    CatalogCredentials credentials;
    credentials.values[static_cast<std::size_t>(CatalogKey::MatrixAccessToken)] = "syt_x";
    credentials.values[static_cast<std::size_t>(CatalogKey::IgdbClientId)] = "client";
    credentials.values[static_cast<std::size_t>(CatalogKey::DiscogsToken)] = "disc";
    ASSERT_TRUE(save_catalog_credentials(credentials));

    const std::string path = catalog_credentials_path();
    // Lines follow the order of the keys, not that of the assignments above, and empty values are
    // left out.
    EXPECT_EQ(read_file(path).bytes,
              "igdb_client_id=client\ndiscogs_token=disc\nmatrix_access_token=syt_x\n");
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(path).permissions() & others, fs::perms::none);
    EXPECT_EQ(load_catalog_credentials().values, credentials.values);

    // One invalid value refuses the whole save.
    credentials.values[0] = "not valid";
    EXPECT_FALSE(save_catalog_credentials(credentials));
    // With saving switched off, even the removal that an empty set asks for is refused, so the
    // file must still exist.
    set_no_save(true);
    EXPECT_FALSE(save_catalog_credentials({}));
    set_no_save(false);
    EXPECT_TRUE(path_exists(path));

    // Saving a set without values deletes the file instead of writing an empty one.
    ASSERT_TRUE(save_catalog_credentials({}));
    EXPECT_FALSE(path_exists(path));
    EXPECT_TRUE(save_catalog_credentials({})) << "a file that is already gone counts as removed";
}

TEST(CatalogCredentials, LeaveNoCopyBehindWhenTheyCannotBeSaved)
{
    const test::ScopedUserDirs dirs;
    CatalogCredentials credentials;
    credentials.values[0] = "client";
    // A directory where the file should be makes the rename fail after the copy was written.
    ASSERT_TRUE(ensure_dir(catalog_credentials_path()));
    // The entry inside keeps the directory from being empty, so a plain remove cannot clear the
    // way for the rename.
    ASSERT_TRUE(write_file_atomic(catalog_credentials_path() + "/keep", "x"));
    EXPECT_FALSE(save_catalog_credentials(credentials));
    // A leftover copy would hold the secret in plain text beside the real path, so the parent
    // directory is searched.
    for (const auto& entry : fs::directory_iterator(fs::path(catalog_credentials_path()).parent_path()))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

}  // namespace
}  // namespace quorvel
