# Configures the probe project (tests/cmake/CompressionHookProbe) once per case and checks that the
# compression hook's check passes the flags the hook survives and refuses those that lose it.
# Run as: cmake -DGENERATOR=... -DCXX=... -DWORK=<folder> -P CompressionHookCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(_cases
  "default flags|PASS|"
  "static library symbols kept local|FAIL|-DCMAKE_EXE_LINKER_FLAGS=-Wl,--exclude-libs,ALL"
  "hidden visibility|FAIL|-DCMAKE_CXX_VISIBILITY_PRESET=hidden")
set(_failures 0)
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _expect)
  list(LENGTH _parts _count)
  set(_flags)
  if(_count GREATER 2)
    list(GET _parts 2 _flags)
  endif()
  string(MAKE_C_IDENTIFIER "${_name}" _dir)
  file(REMOVE_RECURSE ${WORK}/${_dir})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/CompressionHookProbe -B ${WORK}/${_dir}
            -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} ${_flags}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_expect STREQUAL "PASS" AND NOT _rc EQUAL 0)
    message(SEND_ERROR "${_name}: the check refused a build that keeps the hook:\n${_out}")
    math(EXPR _failures "${_failures} + 1")
  elseif(_expect STREQUAL "FAIL")
    if(_rc EQUAL 0)
      message(SEND_ERROR "${_name}: the check passed a build that loses the hook (${_flags})")
      math(EXPR _failures "${_failures} + 1")
    elseif(NOT _out MATCHES "would not be the one")
      message(SEND_ERROR "${_name}: the configuration failed, but not on the hook:\n${_out}")
      math(EXPR _failures "${_failures} + 1")
    endif()
  endif()
  file(REMOVE_RECURSE ${WORK}/${_dir})
endforeach()
if(_failures GREATER 0)
  message(FATAL_ERROR "${_failures} case(s) of the compression hook's check went wrong")
endif()
message(STATUS "The compression hook's check passed and refused as it should")
