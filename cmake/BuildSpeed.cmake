# Unity builds: each target's files are compiled in batches of 16, one compilation per batch, so
# the Qt and standard headers are read once per batch instead of once per file. A file's own
# helpers stay in its anonymous namespace, so two files of a target must not give helpers the same
# name. -DQUORVEL_UNITY_BUILD=OFF compiles file by file (quicker after a one-file change).
# GCC takes a batch's files for headers and warns of every type of a file's anonymous namespace
# used in a class of that file; that warning means nothing here.
option(QUORVEL_UNITY_BUILD "Compile each target's files in batches" ON)
if(QUORVEL_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
  add_compile_options(-Wno-subobject-linkage)
endif()

# Builds with debug information carry line tables only (-g1 in place of -g): backtraces, profiles
# and sanitizer reports keep their functions, files and lines, while the objects are a fifth of
# the size and a build takes a quarter less time. A Debug build (-O0 -g) still has the variables.
string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")

# The gold linker, where the compiler can use it, links a test program in half the time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold QUORVEL_HAS_GOLD)
if(QUORVEL_HAS_GOLD)
  add_link_options(-fuse-ld=gold)
endif()
