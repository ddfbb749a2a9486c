# The program defines zlib's deflateInit_ itself (src/platform/widgets/PdfCompression.cpp) so that
# Qt's PDF writer compresses a printed report's pages at level 3. That works only when zlib is a
# shared library and the program's executable exports its definition: with a static zlib the link
# fails on a second definition, and with hidden visibility (-fvisibility=hidden, a visibility
# preset, a version script) or symbols of static libraries kept local (-Wl,--exclude-libs) the
# shared zlib's entry wins and the reports are silently written at zlib's default level. This
# builds the hook file as the program takes it, into a static library, links a small program
# against that library with the build's compiler and linker flags and its zlib, runs it, and
# refuses the configuration unless the dynamic linker finds the program's own definition.

get_filename_component(_qv_hook_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(_qv_hook_options)
if(CMAKE_CXX_VISIBILITY_PRESET)
  list(APPEND _qv_hook_options COMPILE_DEFINITIONS -fvisibility=${CMAKE_CXX_VISIBILITY_PRESET})
endif()
get_directory_property(_qv_hook_dir_links LINK_OPTIONS)
get_directory_property(_qv_hook_dir_compile COMPILE_OPTIONS)
set(_qv_hook_dir ${CMAKE_BINARY_DIR}/CMakeFiles/CompressionHookCheck)
set(_qv_hook_archive ${_qv_hook_dir}/${CMAKE_STATIC_LIBRARY_PREFIX}qvhook${CMAKE_STATIC_LIBRARY_SUFFIX})
set(_qv_hook_flags "-DINCLUDE_DIRECTORIES=${_qv_hook_root}/src;${ZLIB_INCLUDE_DIRS}"
                   "-DCMAKE_POSITION_INDEPENDENT_CODE=${CMAKE_POSITION_INDEPENDENT_CODE}")

# The hook as the program's libraries hold it: an object of a static library.
set(_qv_hook_target_type ${CMAKE_TRY_COMPILE_TARGET_TYPE})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
try_compile(QUORVEL_HOOK_ARCHIVED ${_qv_hook_dir}/archive
  SOURCES ${_qv_hook_root}/src/platform/widgets/PdfCompression.cpp
  CMAKE_FLAGS ${_qv_hook_flags}
  COMPILE_DEFINITIONS ${_qv_hook_dir_compile}
  ${_qv_hook_options}
  OUTPUT_VARIABLE _qv_hook_compile_output
  COPY_FILE ${_qv_hook_archive})
set(CMAKE_TRY_COMPILE_TARGET_TYPE ${_qv_hook_target_type})
if(NOT QUORVEL_HOOK_ARCHIVED)
  message(FATAL_ERROR
    "The program's own deflateInit_ (src/platform/widgets/PdfCompression.cpp) does not compile with "
    "these flags.\n${_qv_hook_compile_output}")
endif()

try_run(QUORVEL_HOOK_RUNS QUORVEL_HOOK_LINKS
  ${_qv_hook_dir}/program
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CompressionHookCheck.cpp
  CMAKE_FLAGS ${_qv_hook_flags}
  COMPILE_DEFINITIONS ${_qv_hook_dir_compile}
  ${_qv_hook_options}
  LINK_OPTIONS ${_qv_hook_dir_links}
  LINK_LIBRARIES ${_qv_hook_archive} ${ZLIB_LIBRARIES} ${CMAKE_DL_LIBS}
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
    "-fvisibility=hidden, CMAKE_CXX_VISIBILITY_PRESET or a version script; or the symbols of static "
    "libraries kept local: -Wl,--exclude-libs), so printed reports would silently be compressed at "
    "zlib's default level. Build with default visibility and without --exclude-libs. "
    "(Check result: ${QUORVEL_HOOK_RUNS})")
endif()
