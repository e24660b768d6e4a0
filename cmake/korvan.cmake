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
  set_property(GLOBAL APPEND PROPERTY KORVAN_PLATFORM_AREAS platform_${name})
endfunction()

# korvan_add_test(<name> [SHARDS <n>] SOURCES... LIBS...)
# One test program per source area. A test process costs seconds to start under the sanitizers, so a
# program is not run once per case: it runs whole, or split by Google Test's own sharding into <n>
# ctest entries (<name>/1of<n>, ...) that ctest can run side by side. Each entry prints only the
# cases that fail (--gtest_brief), with their output, and fails when one of them does.
function(korvan_add_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvan_test_support GTest::gtest GTest::gmock)
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(_env "KORVAN_INI=/nonexistent;KORVAN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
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
    add_test(NAME ${_test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${_test} PROPERTIES ENVIRONMENT "${_env}${_shard_env}")
  endforeach()
endfunction()
