#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// Who writes a temporary sibling: a process of one machine.
struct SiblingWriter {
    std::string machine;  ///< As `this_machine` gives it.
    std::int64_t process = 0;

    bool operator==(const SiblingWriter&) const = default;
};

/// This machine as the siblings' names tell it: sixteen hexadecimal digits drawn from its identity and its
/// host name, so that writers on other machines that share a folder are known for what they are.
const std::string& this_machine();

/// This process of this machine.
SiblingWriter this_writer();

/// The name under which `writer` writes the new content of `target` beside it: the target, then
/// ".quorvel-", the machine, "-", the process, "-", the writer's serial number and ".tmp", the target's file
/// name cut short where the whole would be longer than a file system takes. No person writes such a name,
/// nor does any other program.
std::string temporary_sibling_name(std::string_view target, const SiblingWriter& writer,
                                   std::uint32_t serial);

/// The name of this process's next temporary sibling of `target`, unlike any that it gave before.
std::string next_temporary_sibling(std::string_view target);

/// The writer of a temporary sibling, from its file name alone; none for any other name, among them the
/// target's name, ".tmp.", a process and a serial number that earlier versions gave their siblings, which
/// a person's file may also have and so is never taken for one.
std::optional<SiblingWriter> writer_of_sibling(std::string_view file_name);

enum class SiblingKinds {
    Files,            ///< Wherever a person keeps files too.
    FilesAndFolders,  ///< Also the folders that the program fills in its own folders before they take a name.
};

/// Removes from `directory`, and from the folders below it when `depth` allows, the siblings that a writer
/// of this machine left when it was killed halfway: only regular files of this user's that have the
/// siblings' name, and such folders with what they hold where asked, never what a link leads to, and only
/// once their writer is no longer running. What is not such a sibling stays, whatever its name. Stops early
/// when the program ends its threads. Safe on any thread.
void remove_abandoned_siblings(const std::string& directory, int depth = 0,
                               SiblingKinds kinds = SiblingKinds::Files);

}  // namespace quorvel
