# Compiler and linker settings that every target shares.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_SCAN_FOR_MODULES OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "The kind of build" FORCE)
endif()
# Each function and datum in a section of its own, so that the link leaves out what nothing calls: less of
# the program is paged in, which is most of what it holds before a document is opened.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG -ffunction-sections -fdata-sections")
add_link_options($<$<CONFIG:Release>:LINKER:--gc-sections>)

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold QUORVEL_HAVE_MOLD)
if(QUORVEL_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

if(QUORVEL_SANITIZE)
    # Line tables are all that a sanitizer's report needs, and far quicker to make. Unoptimised, the suite's
    # longer seeded walks run about three times slower under a sanitizer than at -O1, the level sanitizers
    # are made to run at, and pass their time bound on a busy machine.
    set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1 -D_GLIBCXX_ASSERTIONS")
    add_compile_options(-fsanitize=${QUORVEL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUORVEL_SANITIZE})
endif()

# What our own code is compiled with, and third-party code is not.
add_library(quorvel_warnings INTERFACE)
target_compile_options(quorvel_warnings INTERFACE
    -Wall -Wextra
    # Records have default member values, and designated initialisers name only what differs.
    -Wno-missing-field-initializers
    $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 sees an overlapping copy in `"text" + std::string` once it is inlined.
    target_compile_options(quorvel_warnings INTERFACE -Wno-restrict)
    # With the sanitizers at -O1 it also takes a `std::function` moved inside `<regex>` for one read
    # before it is set.
    if(QUORVEL_SANITIZE)
        target_compile_options(quorvel_warnings INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()
