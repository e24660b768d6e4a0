# Regenerates the example project into OUT and checks that it matches EXPECTED file for file, byte
# for byte (examples/ is generated output and must not drift from its generator).
#   cmake -DGENERATOR=... -DOUT=... -DEXPECTED=... [-DNAME=tiny] -P compare_example_project.cmake
# Without NAME the generator is gen_example_project writing "sampler"; with it, a generator that
# takes only --out.
file(REMOVE_RECURSE "${OUT}")
if(NAME)
  execute_process(COMMAND "${GENERATOR}" --out "${OUT}" RESULT_VARIABLE rc)
else()
  execute_process(COMMAND "${GENERATOR}" --out "${OUT}" --name sampler RESULT_VARIABLE rc)
endif()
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
