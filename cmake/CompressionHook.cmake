# The program defines zlib's deflateInit_ itself (src/platform/widgets/PdfCompression.cpp) so that
# Qt's PDF writer compresses a printed report's pages at level 3. That works only when zlib is a
# shared library and the program's executable exports its definition: with a static zlib the link
# fails on a second definition, and with hidden visibility (-fvisibility=hidden, a visibility
# preset, a version script) the shared zlib's entry wins
# and the reports are silently written at zlib's default level. This builds the hook file with a
# small program, with the build's compiler and linker flags and its zlib, runs it, and refuses the
# configuration unless the dynamic linker finds the program's own definition.

set(_qv_hook_options)
if(CMAKE_CXX_VISIBILITY_PRESET)
  list(APPEND _qv_hook_options COMPILE_DEFINITIONS -fvisibility=${CMAKE_CXX_VISIBILITY_PRESET})
endif()
get_directory_property(_qv_hook_dir_links LINK_OPTIONS)
get_directory_property(_qv_hook_dir_compile COMPILE_OPTIONS)

try_run(QUORVEL_HOOK_RUNS QUORVEL_HOOK_LINKS
  ${CMAKE_BINARY_DIR}/CMakeFiles/CompressionHookCheck
  SOURCES ${CMAKE_SOURCE_DIR}/src/platform/widgets/PdfCompression.cpp
          ${CMAKE_SOURCE_DIR}/cmake/CompressionHookCheck.cpp
  CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_SOURCE_DIR}/src;${ZLIB_INCLUDE_DIRS}"
  COMPILE_DEFINITIONS ${_qv_hook_dir_compile}
  ${_qv_hook_options}
  LINK_OPTIONS ${_qv_hook_dir_links}
  LINK_LIBRARIES ${ZLIB_LIBRARIES} ${CMAKE_DL_LIBS}
  COMPILE_OUTPUT_VARIABLE _qv_hook_compile_output
  RUN_OUTPUT_VARIABLE _qv_hook_run_output)

if(NOT QUORVEL_HOOK_LINKS)
  message(FATAL_ERROR
    "The program's own deflateInit_ (src/platform/widgets/PdfCompression.cpp) does not build and "
    "link with this zlib (${ZLIB_LIBRARIES}). A static zlib defines the same entry a second time: "
    "build against the shared zlib (zlib1g-dev's libz.so).\n${_qv_hook_compile_output}")
endif()
if(NOT QUORVEL_HOOK_RUNS EQUAL 0)
  message(FATAL_ERROR
    "The program's own deflateInit_ (src/platform/widgets/PdfCompression.cpp) would not be the one "
    "Qt's PDF writer calls: with these flags the executable does not export it (hidden visibility: "
    "-fvisibility=hidden, CMAKE_CXX_VISIBILITY_PRESET or a version script), so "
    "printed reports would silently be compressed at zlib's default level. Build with default "
    "visibility. (Check result: ${QUORVEL_HOOK_RUNS})")
endif()
