/*
 * Keeps one command per frame in the shared result: a choice replaces it, an offer yields to it.
 */
#include "ui/core/frame.h"

#include "ui/core/ui_frame_result.h"

namespace quorvel::chrome {

bool Frame::chosen() const
{
    return result.command != UiCommand::None;
}

void Frame::choose(UiCommand command, std::string_view arg)
{
    result.command = command;
    result.arg = arg;
}

void Frame::offer(UiCommand command, std::string_view arg)
{
    // A command of None counts as unset, so a later offer still lands.
    if (!chosen())
        choose(command, arg);
}

}  // namespace quorvel::chrome
