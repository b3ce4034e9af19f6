# The harness of the build checks' own tests: a sound tree must pass the
# check, and each planted case must be refused with output naming its file.
# The including file defines make_tree(DIR) (the sound tree) and
# plant(DIR FILE TEXT) (adds a case's text to FILE under DIR/src), and sets
# CHECK, WORK, `cases` ("FILE|TEXT", @semicolon@ for ;), `check_args` (extra
# -D options, <DIR> standing for the tree) and `refusal` (a regex the check's
# output must hold, <FILE> standing for the case's file).

function(run_check dir status_var output_var)
  string(REPLACE "<DIR>" "${dir}" args "${check_args}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${dir} ${args} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${status_var} ${status} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

# Runs the sound tree and every case; sets `failures` and `planted` (how many
# cases) in the caller.
function(check_planted_cases)
  set(failed 0)
  make_tree(${WORK}/sound)
  run_check(${WORK}/sound status out)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "a sound tree was refused:\n${out}")
    math(EXPR failed "${failed} + 1")
  endif()
  set(n 0)
  foreach(c IN LISTS cases)
    string(FIND "${c}" "|" bar)
    string(SUBSTRING "${c}" 0 ${bar} file)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${c}" ${from} -1 text)
    string(REPLACE "@semicolon@" ";" text "${text}")
    math(EXPR n "${n} + 1")
    set(dir ${WORK}/case${n})
    make_tree(${dir})
    plant(${dir} ${file} "${text}")
    run_check(${dir} status out)
    string(REPLACE "<FILE>" "${file}" expected "${refusal}")
    if(status EQUAL 0 OR NOT out MATCHES "${expected}")
      string(REPLACE "\n" "\\n" shown "${text}")
      message(SEND_ERROR "not refused in ${file}: ${shown}\n${out}")
      math(EXPR failed "${failed} + 1")
    endif()
  endforeach()
  set(failures ${failed} PARENT_SCOPE)
  set(planted ${n} PARENT_SCOPE)
endfunction()
