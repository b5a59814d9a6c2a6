/*
 * Describes the connected joysticks as text, two lines for each: one names the device and its
 * GUID, the other shows the start of its gamepad mapping and where that mapping seems to come
 * from. The origin is found by looking for the mapping's bindings in the texts that the person
 * supplied through two environment variables. Those texts are read once per report and shared by
 * its lines.
 */
#include "app/about/controller_report.h"

#include <array>
#include <memory>
#include <string_view>

#include <SDL3/SDL.h>
#include <fmt/core.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::app {
namespace {

constexpr const char* kConfigVariable = "SDL_GAMECONTROLLERCONFIG";
constexpr const char* kFileVariable = "SDL_GAMECONTROLLERCONFIG_FILE";
constexpr std::size_t kComparedBytes = 40;
constexpr std::size_t kShownBytes = 120;

template <typename T>
using SdlMemory = std::unique_ptr<T, decltype([](void* memory) { SDL_free(memory); })>;

/// The mappings that the person supplied.
struct MappingSources {
    const char* variable = SDL_getenv(kConfigVariable);
    std::string file = read_file(environment_value(kFileVariable)).bytes;

    // The variable is asked before the file, so a mapping found in both is credited to the
    // variable. Only the first 40 bytes are compared, and shorter bindings are compared whole.
    std::string_view source_of(std::string_view bindings) const
    {
        const std::string_view start = bindings.substr(0, kComparedBytes);
        if (variable && contains(variable, start))
            return kConfigVariable;
        if (!file.empty() && contains(file, start))
            return kFileVariable;
        return "not in SDL_GAMECONTROLLERCONFIG(_FILE): SDL's database";
    }
};

std::string_view after_first_field(std::string_view text)
{
    const auto halves = split_once(text, ',');
    return halves ? halves->after : text;
}

std::string describe_device(SDL_JoystickID id)
{
    // Two hexadecimal digits for each of the GUID's 16 bytes and a closing null: 33 characters.
    std::array<char, 2 * sizeof(SDL_GUID) + 1> guid{};
    SDL_GUIDToString(SDL_GetJoystickGUIDForID(id), guid.data(), static_cast<int>(guid.size()));
    const char* const name = SDL_GetJoystickNameForID(id);
    return concat({name ? name : "(unnamed)", ", GUID ", guid.data()});
}

std::string describe_mapping(SDL_JoystickID id, const MappingSources& sources)
{
    // SDL hands over the ownership of this text. The views below only point into it, so it must
    // live until the result is put together.
    const SdlMemory<char> mapping(SDL_IsGamepad(id) ? SDL_GetGamepadMappingForID(id) : nullptr);
    if (!mapping)
        return "none (plain joystick)";
    // A mapping reads "GUID,name,bindings".
    const std::string_view bindings = after_first_field(after_first_field(mapping.get()));
    return concat({sources.source_of(bindings), ", ", elide_bytes(bindings, kShownBytes)});
}

}  // namespace

std::vector<std::string> controller_lines()
{
    const MappingSources sources;
    int count = 0;
    const SdlMemory<SDL_JoystickID[]> ids(SDL_GetJoysticks(&count));
    if (!ids || count == 0)
        return {"controllers: none"};

    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(fmt::format("controller {}: {}", i, describe_device(ids[i])));
        lines.push_back(fmt::format("controller {} mapping: {}", i, describe_mapping(ids[i], sources)));
    }
    return lines;
}

}  // namespace quorvel::app
