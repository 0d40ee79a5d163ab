# Test programs: one per folder of tests (a concern of the library), so the
# build links a dozen programs rather than one per file. Each test file is
# still its own CTest test, running exactly the tests it defines, so a failure
# names its file and CTest runs the files in parallel.
#
# The programs share one precompiled header (GoogleTest and the standard
# library): every test file includes GoogleTest, whose parse would otherwise
# be repeated in each.

function(tavrosel_test_pch name)
  if(NOT TAVROSEL_GTESTS)
    return()
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp "// holds the tests' precompiled header\n")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest)
  target_compile_options(${name} PRIVATE ${TAVROSEL_TEST_OPTIMIZE})
  target_precompile_headers(${name} PRIVATE
    <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <functional> <memory>
    <optional> <string> <string_view> <variant> <vector>)
endfunction()

# tavrosel_test_program(<program> <folder> <ctest prefix> <pch target>
#                       [LABEL <label>] [COMMAND_PREFIX <wrapper>] FILES <sources...>
#                       LIBS <libraries...>)
function(tavrosel_test_program program prefix pch)
  if(NOT TAVROSEL_GTESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "LABEL;COMMAND_PREFIX;ENVIRONMENT;RESOURCE_LOCK" "FILES;LIBS" ${ARGN})
  add_executable(${program} ${T_FILES})
  tavrosel_unity(${program})
  # The simulation first, so that its copies of the inline functions it
  # shares with the -O0 libraries are the ones kept (CMakeLists.txt).
  target_link_libraries(${program} PRIVATE tavrosel_sim ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Shared fixtures are included from the top: "tests/sim/compiler/compiler_fixtures.hpp".
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  # The same flags as the precompiled header it reuses.
  target_compile_options(${program} PRIVATE ${TAVROSEL_TEST_OPTIMIZE})
  target_precompile_headers(${program} REUSE_FROM ${pch})
  foreach(source ${T_FILES})
    get_filename_component(test_name ${source} NAME_WE)
    # Adding a test to a file changes what its CTest test runs.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} lines REGEX "^TEST(_F|_P)?\\(")
    set(filter "")
    foreach(line ${lines})
      string(REGEX MATCH "^TEST(_F|_P)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)" found "${line}")
      if(CMAKE_MATCH_1 STREQUAL "_P")
        list(APPEND filter "*/${CMAKE_MATCH_2}.${CMAKE_MATCH_3}/*")
      else()
        list(APPEND filter "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
    endforeach()
    if(NOT filter)
      message(FATAL_ERROR "${source} defines no test")
    endif()
    list(JOIN filter ":" filter)
    add_test(NAME ${prefix}.${test_name} COMMAND ${T_COMMAND_PREFIX} $<TARGET_FILE:${program}> --gtest_filter=${filter})
    if(T_LABEL)
      set_tests_properties(${prefix}.${test_name} PROPERTIES LABELS ${T_LABEL})
    endif()
    if(T_ENVIRONMENT)
      set_tests_properties(${prefix}.${test_name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    if(T_RESOURCE_LOCK)
      set_tests_properties(${prefix}.${test_name} PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
  endforeach()
endfunction()

# One program per sub-folder of the calling folder that holds tests:
# <prefix>_<folder>_tests, its files' CTest names <prefix>.<folder>.<file>.
function(tavrosel_test_folders prefix pch)
  file(GLOB folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    get_filename_component(concern ${folder} NAME)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
    if(sources)
      tavrosel_test_program(${prefix}_${concern}_tests ${prefix}.${concern} ${pch} FILES ${sources} LIBS ${ARGN})
    endif()
  endforeach()
endfunction()
