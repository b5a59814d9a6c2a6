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
    /// When the process started, in the system's clock ticks since it booted, which tells it from a later
    /// process that the system gave the same number; 0 where that is unknown, as in the names that earlier
    /// versions gave, and the number alone then tells.
    std::int64_t started = 0;

    bool operator==(const SiblingWriter&) const = default;
};

/// This machine as the siblings' names tell it: sixteen hexadecimal digits drawn from its identity and its
/// host name, so that writers on other machines that share a folder are known for what they are.
const std::string& this_machine();

/// This process of this machine.
SiblingWriter this_writer();

/// The name under which `writer` writes the new content of `target` beside it: the target, then
/// ".quorvel-", the machine, "-", the process, "-", when it started, "-", the writer's serial number and
/// ".tmp", the target's file name cut short where the whole would be longer than a file system takes. No
/// person writes such a name, nor does any other program.
std::string temporary_sibling_name(std::string_view target, const SiblingWriter& writer,
                                   std::uint32_t serial);

/// The name of this process's next temporary sibling of `target`, unlike any that it gave before.
std::string next_temporary_sibling(std::string_view target);

/// The writer of a temporary sibling, from its file name alone, also of the names without the start that
/// the version before gave; none for any other name, among them the target's name, ".tmp.", a process and
/// a serial number that earlier versions gave their siblings, which a person's file may also have and so
/// is never taken for one.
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

/// Has every named sibling noted in `folder`, one of the program's own, before it is made (`SiblingNote`),
/// so that a start after a kill finds it in whatever folder it was left, such as one where a person
/// exports; empty, as it is until set, notes none. Set before any writer runs.
void set_sibling_notes(std::string folder);

/// Removes the siblings that the notes name and whose writers are gone, with their notes: only what
/// `remove_abandoned_siblings` would remove, and so only under the name that the note gives.
void remove_noted_siblings();

/// Notes a sibling about to be made for as long as it lives, where the notes are kept; a note that cannot
/// be written is done without, as the file matters more.
class SiblingNote {
public:
    explicit SiblingNote(const std::string& sibling);
    ~SiblingNote();
    SiblingNote(const SiblingNote&) = delete;
    SiblingNote& operator=(const SiblingNote&) = delete;

private:
    std::string note_;  ///< Empty where none was written.
};

}  // namespace quorvel
