/*
 * Passes the command line on as a pointer and a count, and returns what the program answers.
 */
#include <cstddef>

#include <SDL3/SDL_main.h>

#include "app/shell/program_entry.h"

int main(int argc, char** argv)
{
    return quorvel::run_program({argv, static_cast<std::size_t>(argc)});
}
