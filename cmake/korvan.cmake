# Helpers shared by the build of every area.

# korvan_platform_area(<name> DEPS <areas below it>... LIBS <outside libraries>...)
# One library per platform service area, built from the area's own sources. The areas are object
# libraries so that they can be bundled, each once, into the shared platform library.
function(korvan_platform_area name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()  # an area whose first sources are still to come
  endif()
  add_library(platform_${name} OBJECT ${_srcs})
  target_include_directories(platform_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET platform_${dep})
      target_link_libraries(platform_${name} PUBLIC platform_${dep})
    endif()
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(platform_${name} PUBLIC ${ARG_LIBS})
  endif()
  korvan_precompile(platform_${name})
  set_property(GLOBAL APPEND PROPERTY KORVAN_PLATFORM_AREAS platform_${name})
endfunction()

# korvan_add_test(<name> [THREADS] [SHARDS <n>] SOURCES... LIBS...)
# One test program per source area. A test process costs seconds to start under the sanitizers, so a
# program is not run once per case: it runs whole, or split by Google Test's own sharding into <n>
# ctest entries (<name>/1of<n>, ...) that ctest can run side by side. Each entry prints only the
# cases that fail (--gtest_brief), with their output, and fails when one of them does. THREADS
# labels the entries "threads": the program has tests that start threads, or that run code with
# parallel loops, which the thread sanitizer build runs (`ctest --preset tsan -L threads`).
function(korvan_add_test name)
  cmake_parse_arguments(ARG "THREADS" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  korvan_test_target(${name})
  korvan_precompile(${name} TESTS)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvan_test_support GTest::gtest GTest::gmock)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(_env "KORVAN_INI=${PROJECT_SOURCE_DIR}/tests/data/settings/no_switches.ini;KORVAN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(_index RANGE ${_last})
    if(ARG_SHARDS EQUAL 1)
      set(_test ${name})
      set(_shard_env "")
    else()
      math(EXPR _number "${_index} + 1")
      set(_test ${name}/${_number}of${ARG_SHARDS})
      set(_shard_env ";GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_index}")
    endif()
    # Started in the build tree; the program itself then works in a scratch directory (test_main.cpp).
    add_test(NAME ${_test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT "${_env}${_shard_env}")
    if(ARG_THREADS)
      set_tests_properties(${_test} PROPERTIES LABELS threads)
    endif()
  endforeach()
endfunction()

# korvan_test_target(<target>): what every target of the suite's own code shares. Its files do without
# libFuzzer's coverage (the libraries under test keep theirs).
function(korvan_test_target target)
  set_target_properties(${target} PROPERTIES KORVAN_NO_FUZZ_COVERAGE ON)
endfunction()

# korvan_asan_runtime(<variable>): the path of the AddressSanitizer runtime as a shared library, for a
# program not built with the sanitizer (a stock tclsh) that loads a library that is.
function(korvan_asan_runtime var)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir OUTPUT_VARIABLE _dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(_runtime ${_dir}/libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
  else()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE _runtime
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(${var} ${_runtime} PARENT_SCOPE)
endfunction()

# KORVAN_NO_UNDEFINED: the link option that makes a shared library list every library it needs. clang
# links its sanitizer runtime into programs only, so a sanitized library of clang's leaves the
# runtime's symbols to the program that loads it, and goes without the option (gcc's builds keep it).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KORVAN_SANITIZE OR KORVAN_FUZZ OR KORVAN_TSAN))
  set(KORVAN_NO_UNDEFINED "")
else()
  set(KORVAN_NO_UNDEFINED -Wl,--no-undefined)
endif()

# korvan_precompile(<target> [TESTS])
# Most of a file's compile time goes to the standard library's headers and the outside libraries', the
# same in every file. With KORVAN_PCH, clang's builds precompile them once per kind of target (gcc's
# compile without: the debug-gcc build so checks that each file includes what it uses), and the header is
# reused by every target of that kind: clang takes a precompiled header only from a compile with the
# same code options (position-independent code or not, the fuzzer's coverage, visibility,
# optimisation) and refuses it loudly otherwise. A kind is the target's type, whether it carries the
# fuzzer's coverage, its symbol visibility and the list of headers (TESTS adds the test framework's).
# Each kind's header is made by a target of its own (korvan_pch_<kind>, built from cmake/pch_owner.cpp)
# that defines nothing of its own, so no target's private definitions reach another. Headers whose
# meaning depends on a target's definitions (Boost's assertions, Tcl's stubs) stay out of the list.
set(KORVAN_PCH_HEADERS
    <algorithm> <array> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
    <unordered_map> <unordered_set> <utility> <vector> <fmt/format.h>)
function(korvan_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT KORVAN_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(_headers ${KORVAN_PCH_HEADERS})
  set(_libs fmt::fmt)
  set(_kind "")
  if(ARG_TESTS)
    list(APPEND _headers <gtest/gtest.h>)
    list(APPEND _libs GTest::gtest)
    set(_kind _tests)
  endif()
  get_target_property(_type ${target} TYPE)
  get_target_property(_plain ${target} KORVAN_NO_FUZZ_COVERAGE)
  get_target_property(_visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(_inlines ${target} VISIBILITY_INLINES_HIDDEN)
  if(_type STREQUAL "EXECUTABLE")
    string(APPEND _kind _program)
  else()
    string(APPEND _kind _library)
  endif()
  if(NOT _plain)
    string(APPEND _kind _covered)
  endif()
  if(_visibility)
    string(APPEND _kind _${_visibility})
  endif()
  set(_owner korvan_pch${_kind})
  if(NOT TARGET ${_owner})
    if(_type STREQUAL "EXECUTABLE")
      add_executable(${_owner} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp)
    else()
      add_library(${_owner} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp)
    endif()
    target_link_libraries(${_owner} PRIVATE ${_libs})
    set_target_properties(${_owner} PROPERTIES KORVAN_NO_FUZZ_COVERAGE "${_plain}")
    if(_visibility)
      set_target_properties(${_owner} PROPERTIES CXX_VISIBILITY_PRESET ${_visibility}
                                                 VISIBILITY_INLINES_HIDDEN "${_inlines}")
    endif()
    target_precompile_headers(${_owner} PRIVATE ${_headers})
    # Without the input files' times in the header, the same inputs make the same bytes: the
    # compiler cache then finds the header, and every file compiled with it, again after a clean
    # rebuild, where configuring rewrites cmake_pch.hxx with a new time.
    target_compile_options(${_owner} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_owner})
endfunction()
