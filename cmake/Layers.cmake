# One folder is one target: adding a file never means editing a list.

# quorvel_layer(<name> <library>...) makes quorvel_<name> of every source below the current folder.
function(quorvel_layer name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    if(NOT sources)
        add_library(quorvel_${name} INTERFACE)
        target_link_libraries(quorvel_${name} INTERFACE ${ARGN})
        return()
    endif()
    add_library(quorvel_${name} STATIC ${sources})
    target_include_directories(quorvel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(quorvel_${name} PUBLIC ${ARGN} PRIVATE quorvel_warnings)
endfunction()

# quorvel_tests(<folder> <library>...) makes <folder>_tests of every source below that folder.
function(quorvel_tests folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${folder}_tests ${sources})
    target_link_libraries(${folder}_tests PRIVATE ${ARGN} test_support GTest::gtest_main quorvel_warnings)
    add_dependencies(${folder}_tests quorvel_data)
    gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
