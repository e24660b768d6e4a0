# Regenerates the example project into OUT and checks that it matches EXPECTED file for file, byte
# for byte (examples/ is generated output and must not drift from its generator).
#   cmake -DGENERATOR=... -DOUT=... -DEXPECTED=... -P compare_example_project.cmake
# Both generators take only --out here: gen_example_project names the project after OUT's last
# component ("sampler"), so its default naming is checked too.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GENERATOR}" --out "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${rc})")
endif()
file(GLOB_RECURSE made RELATIVE "${OUT}" "${OUT}/*")
file(GLOB_RECURSE kept RELATIVE "${EXPECTED}" "${EXPECTED}/*")
# The revision lock file is left behind by every writer that took the lock; it holds no content.
list(FILTER made EXCLUDE REGEX "\\.lock$")
list(FILTER kept EXCLUDE REGEX "\\.lock$")
list(SORT made)
list(SORT kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "files differ: generated [${made}], committed [${kept}]")
endif()
foreach(f IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${f}" "${EXPECTED}/${f}" RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${EXPECTED}/${f} differs from what ${GENERATOR} writes; regenerate it")
  endif()
endforeach()
