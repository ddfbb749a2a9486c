# Subsystem targets with declared dependencies.
#
#   qv_add_subsystem(<name> [CORE_DEPENDS <subsystem>...] [UI_DEPENDS <subsystem>...]
#                    [CORE_LIBS <target>...] [UI_LIBS <target>...] [PROGRAM <program>])
#
# makes, from src/<name>/:
#   qv_<name>_core  every source outside a screens/ or widgets/ folder: Qt Core and Qt Sql only,
#                   linking only the cores it lists in CORE_DEPENDS;
#   qv_<name>_ui    every source under screens/ or widgets/: its own core, the cores it depends on,
#                   the screens libraries listed in UI_DEPENDS, and Qt Widgets.
# A subsystem without sources of a kind gets no target of that kind. A subsystem of one program
# only (PROGRAM quorvel-medical) is built and tested like every other, but only that program
# calls its Register function.
#
# Headers are reached as "<subsystem>/<path>.h". Each subsystem's folder is exposed through an
# include root of its own (build/include/<name>/<name> -> src/<name>), and a target sees only the
# roots of itself and of what it links: an include of a subsystem it did not declare does not
# compile. A core is compiled with a guard folder in front of the system's Qt folders in which
# every widget, GUI, printing and chart header stops the compilation, so a core cannot use a
# widget even through <QtWidgets/...>; and the core-only tests link a core alone, so a widget
# symbol in a core does not link.

set(QV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(QV_CORE_GUARD ${CMAKE_BINARY_DIR}/core-guard)

function(qv_make_core_guard)
  set(_stamp ${QV_CORE_GUARD}/.made)
  if(EXISTS ${_stamp})
    return()
  endif()
  get_target_property(_core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(_qt_root "")
  foreach(_d IN LISTS _core_dirs)
    if(_d MATCHES "/QtCore$")
      get_filename_component(_qt_root ${_d} DIRECTORY)
    endif()
  endforeach()
  if(NOT _qt_root)
    message(FATAL_ERROR "Qt's include folder was not found")
  endif()
  foreach(_module QtGui QtWidgets QtPrintSupport QtCharts QtMultimedia QtMultimediaWidgets QtOpenGL QtOpenGLWidgets)
    file(GLOB _headers RELATIVE ${_qt_root}/${_module} ${_qt_root}/${_module}/*)
    foreach(_h IN LISTS _headers)
      if(NOT IS_DIRECTORY ${_qt_root}/${_module}/${_h})
        file(WRITE ${QV_CORE_GUARD}/${_module}/${_h}
             "#error \"Core code uses Qt Core and Qt Sql only: ${_module}/${_h} belongs in a screens or widgets folder.\"\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${_stamp} "")
endfunction()
qv_make_core_guard()

function(qv_include_root name)
  set(_root ${QV_INCLUDE_ROOT}/${name})
  if(NOT EXISTS ${_root}/${name})
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${_root}/${name} SYMBOLIC)
  endif()
endfunction()

function(qv_add_subsystem name)
  cmake_parse_arguments(A "" "PROGRAM" "CORE_DEPENDS;UI_DEPENDS;CORE_LIBS;UI_LIBS" ${ARGN})
  set(_dir ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${_dir}/*.cpp ${_dir}/*.h)
  set(_core)
  set(_ui)
  foreach(f IN LISTS _all)
    if(f MATCHES "/(screens|widgets)/")
      list(APPEND _ui ${f})
    else()
      list(APPEND _core ${f})
    endif()
  endforeach()
  qv_include_root(${name})

  if(_core)
    add_library(qv_${name}_core STATIC ${_core})
    target_include_directories(qv_${name}_core PUBLIC ${QV_INCLUDE_ROOT}/${name})
    target_include_directories(qv_${name}_core BEFORE PRIVATE ${QV_CORE_GUARD})
    target_link_libraries(qv_${name}_core PUBLIC Qt6::Core Qt6::Sql ${A_CORE_LIBS})
    qv_use_pch(core qv_${name}_core)
    foreach(d IN LISTS A_CORE_DEPENDS)
      target_link_libraries(qv_${name}_core PUBLIC qv_${d}_core)
    endforeach()
  endif()

  if(_ui)
    add_library(qv_${name}_ui STATIC ${_ui})
    target_include_directories(qv_${name}_ui PUBLIC ${QV_INCLUDE_ROOT}/${name})
    target_link_libraries(qv_${name}_ui PUBLIC Qt6::Widgets ${A_UI_LIBS})
    qv_use_pch(ui qv_${name}_ui)
    if(_core)
      target_link_libraries(qv_${name}_ui PUBLIC qv_${name}_core)
    else()
      foreach(d IN LISTS A_CORE_DEPENDS)
        target_link_libraries(qv_${name}_ui PUBLIC qv_${d}_core)
      endforeach()
    endif()
    foreach(d IN LISTS A_UI_DEPENDS)
      if(TARGET qv_${d}_ui)
        target_link_libraries(qv_${name}_ui PUBLIC qv_${d}_ui)
      else()
        target_link_libraries(qv_${name}_ui PUBLIC qv_${d}_core)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QV_UI_TARGETS qv_${name}_ui)
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_SUBSYSTEMS ${name})

  # A subsystem plugs itself into the program from one function, Register<Name>(), in
  # screens/Register<Name>.cpp; the program calls them in the order the subsystems are declared.
  # A subsystem of one program only is called by that program alone.
  string(SUBSTRING ${name} 0 1 _first)
  string(TOUPPER ${_first} _first)
  string(SUBSTRING ${name} 1 -1 _rest)
  if(EXISTS ${_dir}/screens/Register${_first}${_rest}.cpp)
    set_property(GLOBAL APPEND PROPERTY QV_REGISTER_FUNCTIONS Register${_first}${_rest})
    if(A_PROGRAM)
      set_property(GLOBAL PROPERTY QV_REGISTER_PROGRAM_Register${_first}${_rest} ${A_PROGRAM})
    endif()
  endif()
endfunction()

# Writes a program's RegisterSubsystems(): every subsystem's Register function, in order, but
# those of subsystems kept for another program.
#   qv_write_register_subsystems(<file> [PROGRAM <program>])
function(qv_write_register_subsystems file)
  cmake_parse_arguments(A "" "PROGRAM" "" ${ARGN})
  get_property(_all GLOBAL PROPERTY QV_REGISTER_FUNCTIONS)
  set(_functions)
  foreach(f IN LISTS _all)
    get_property(_only GLOBAL PROPERTY QV_REGISTER_PROGRAM_${f})
    if(NOT _only OR "${_only}" STREQUAL "${A_PROGRAM}")
      list(APPEND _functions ${f})
    endif()
  endforeach()
  set(_text "// Made by the build from the declared subsystems: each plugs itself into the program.\n")
  foreach(f IN LISTS _functions)
    string(APPEND _text "void ${f}();\n")
  endforeach()
  string(APPEND _text "\nvoid RegisterSubsystems()\n{\n")
  foreach(f IN LISTS _functions)
    string(APPEND _text "    ${f}();\n")
  endforeach()
  string(APPEND _text "}\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${_text}")
endfunction()
