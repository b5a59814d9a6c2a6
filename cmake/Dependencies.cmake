# Finds the system's libraries, and those that scripts/setup keeps in the user's cache.

execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/setup" --print-dir
    OUTPUT_VARIABLE default_deps_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QUORVEL_DEPS_DIR "${default_deps_dir}" CACHE PATH "Where scripts/setup put SDL3, Dear ImGui, stb and miniaudio")

if(NOT EXISTS "${QUORVEL_DEPS_DIR}/imgui/imgui.cpp")
    message(FATAL_ERROR "No dependencies in ${QUORVEL_DEPS_DIR}: run scripts/setup.")
endif()

find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(Freetype REQUIRED)
# PATHS is searched last, so an installed SDL3 wins.
find_package(SDL3 3.2 REQUIRED CONFIG PATHS "${QUORVEL_DEPS_DIR}/sdl3")

add_library(imgui STATIC
    "${QUORVEL_DEPS_DIR}/imgui/imgui.cpp"
    "${QUORVEL_DEPS_DIR}/imgui/imgui_draw.cpp"
    "${QUORVEL_DEPS_DIR}/imgui/imgui_tables.cpp"
    "${QUORVEL_DEPS_DIR}/imgui/imgui_widgets.cpp")
target_include_directories(imgui SYSTEM PUBLIC "${QUORVEL_DEPS_DIR}/imgui" "${QUORVEL_DEPS_DIR}/include/stb")
# Hover help learns the label under the pointer through the test-engine hooks.
target_compile_definitions(imgui PUBLIC IMGUI_ENABLE_TEST_ENGINE IMGUI_DEFINE_MATH_OPERATORS)

# <stb/stb_image.h>, <stb/stb_vorbis.h> and <miniaudio.h>.
add_library(single_headers INTERFACE)
target_include_directories(single_headers SYSTEM INTERFACE "${QUORVEL_DEPS_DIR}/include")
