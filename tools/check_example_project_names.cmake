# Which project gen_example_project writes: one row per way of giving the directory and the name.
#   cmake -DGENERATOR=... -DOUT=scratch-dir -P check_example_project_names.cmake
# Row: the --out argument (relative to OUT; "/" for the root), the --name ("-" for none), and the
# project file expected in the directory ("-" when the generator must refuse with code 2).
set(rows
    "demo|-|demo/demo.kpf"
    "trailing/|-|trailing/trailing.kpf"
    "up/down/..|-|up/up.kpf"
    "given|other|given/other.kpf"
    "/|-|-")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 dir)
  list(GET fields 1 name)
  list(GET fields 2 expected)
  if(dir STREQUAL "/")
    set(out "/")
  else()
    set(out "${OUT}/${dir}")
  endif()
  set(args --out "${out}" --stages 1)
  if(NOT name STREQUAL "-")
    list(APPEND args --name "${name}")
  endif()
  execute_process(COMMAND "${GENERATOR}" ${args} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(expected STREQUAL "-")
    if(NOT rc EQUAL 2 OR NOT err MATCHES "give --name NAME")
      message(FATAL_ERROR "--out ${out}: expected a refusal naming --name, got ${rc}: ${err}")
    endif()
  else()
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "--out ${out}: failed (${rc}): ${err}")
    endif()
    if(NOT EXISTS "${OUT}/${expected}")
      file(GLOB_RECURSE made RELATIVE "${OUT}" "${OUT}/*.kpf")
      message(FATAL_ERROR "--out ${out}: no ${expected}; project files: ${made}")
    endif()
  endif()
endforeach()
