# Precompiled headers: the Qt, standard library and test framework headers nearly every file
# includes are compiled once per kind of target and the result is shared by every target of that
# kind (REUSE_FROM), instead of being parsed again for each of the program's files.
#
#   kind       compiled by       used by
#   core       qv_pch_core       every subsystem core (Qt Core and Qt Sql only)
#   ui         qv_pch_ui         every screens library and the programs (adds Qt Widgets)
#   coretest   qv_pch_coretest   the core tests and their support (adds the test framework)
#   uitest     qv_pch_uitest     the screen tests (adds Qt Widgets and Qt Test)
#   bench      qv_pch_bench      the benchmarks
#
# A precompiled header is only used by a compilation that defines every macro its making defined,
# the same way: each kind has a small target of its own whose flags are those all its users share
# (the Qt modules' QT_*_LIB macros in particular). Only system headers and the tests' printers go
# in: a core's guard against widget headers and the include roots of the subsystems work as before.
#
# -DQUORVEL_PRECOMPILED_HEADERS=OFF builds without them, which also shows an include a file forgot.
# They are off by default when ccache is the compiler launcher: GCC does not make the same
# precompiled header twice from the same headers, and ccache, which must hash it into the key of
# every file that uses it, would then miss for every file of every fresh build folder. Turned on
# with ccache all the same, the launcher is given the sloppiness a precompiled header needs.

if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_qv_pch_default OFF)
else()
  set(_qv_pch_default ON)
endif()
option(QUORVEL_PRECOMPILED_HEADERS "Share precompiled Qt, standard library and test framework headers"
       ${_qv_pch_default})

set(QV_PCH_DIR ${CMAKE_BINARY_DIR}/pch)

set(QV_PCH_STD_HEADERS
  <algorithm> <cmath> <functional> <map> <memory> <optional> <stdexcept> <string> <utility> <vector>)
set(QV_PCH_CORE_HEADERS ${QV_PCH_STD_HEADERS}
  <QString> <QStringList> <QList> <QHash> <QMap> <QSet> <QVariant> <QVariantList> <QVariantMap>
  <QDate> <QDateTime> <QTime> <QRegularExpression> <QDir> <QFile> <QFileInfo> <QCoreApplication>
  <QSqlDatabase> <QSqlQuery> <QSqlRecord> <QSqlError>)
set(QV_PCH_UI_HEADERS ${QV_PCH_CORE_HEADERS}
  <QApplication> <QWidget> <QDialog> <QFrame> <QLabel> <QPushButton> <QToolButton> <QLineEdit>
  <QPlainTextEdit> <QComboBox> <QCheckBox> <QRadioButton> <QVBoxLayout> <QHBoxLayout> <QGridLayout>
  <QMenu> <QAction> <QKeyEvent> <QTreeWidget> <QTableView> <QHeaderView> <QPainter> <QTimer>
  <QPointer>)
set(QV_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>
  "${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h")

if(QUORVEL_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  # ccache cannot see whether a file uses __DATE__ or __TIME__, or which of its #defines the
  # precompiled header depends on, unless it is told to take the file's word for both.
  list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 _ccache)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${_ccache})
endif()

# qv_pch_owner(<kind> HEADERS <header>... LIBS <target>...): the target that compiles the
# headers of one kind, with the flags the libraries in LIBS give its users.
function(qv_pch_owner kind)
  cmake_parse_arguments(A "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT QUORVEL_PRECOMPILED_HEADERS)
    return()
  endif()
  set(_source ${QV_PCH_DIR}/${kind}.cpp)
  if(NOT EXISTS ${_source})
    file(WRITE ${_source} "// Compiles the ${kind} precompiled header.\n")
  endif()
  add_library(qv_pch_${kind} OBJECT ${_source})
  set_target_properties(qv_pch_${kind} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(qv_pch_${kind} PRIVATE ${A_LIBS})
  target_precompile_headers(qv_pch_${kind} PRIVATE ${A_HEADERS})
endfunction()

# A target's moc file (<target>_autogen/mocs_compilation.cpp) holds what moc makes of the Q_OBJECT
# classes of its headers, the headers it lists and those beside its sources. Most targets have
# none, and the file is then empty: it is compiled without the precompiled header, whose loading
# would cost a couple of seconds for nothing.
function(_qv_moc_file_without_pch target)
  get_target_property(_automoc ${target} AUTOMOC)
  if(NOT _automoc)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  foreach(s IN LISTS _sources)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${_source_dir} OUTPUT_VARIABLE _path)
    cmake_path(REPLACE_EXTENSION _path LAST_ONLY .h OUTPUT_VARIABLE _header)
    if(EXISTS ${_header})
      file(STRINGS ${_header} _moc REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(_moc)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${_binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# qv_use_pch(<kind> <target>...): the targets use the precompiled headers of <kind>. Call it once
# the target has its sources.
function(qv_use_pch kind)
  if(QUORVEL_PRECOMPILED_HEADERS)
    foreach(t IN LISTS ARGN)
      target_precompile_headers(${t} REUSE_FROM qv_pch_${kind})
      _qv_moc_file_without_pch(${t})
    endforeach()
  endif()
endfunction()
