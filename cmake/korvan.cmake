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

# korvan_add_test(<name> SOURCES... LIBS...)
# One test program per source area; each test case is registered with ctest on its own.
function(korvan_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvan_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KORVAN_INI=/nonexistent;KORVAN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
