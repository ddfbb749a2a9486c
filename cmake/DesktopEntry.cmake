# Run by the install: writes a program's desktop entry for the prefix installed to, its Exec line
# naming the installed program by its full path (a menu entry then starts it whatever PATH the
# desktop session has, as right after an install into a folder the session's PATH does not hold
# yet). Set by the caller: QV_DESKTOP_PROGRAM (the program's name), QV_DESKTOP_TEMPLATE (the entry
# with @QV_DESKTOP_EXEC@ in its Exec line) and QV_DESKTOP_STAGE (a folder of the build to write it
# in before it is installed, so that the install lists it for the uninstall).

# The path as the desktop-entry format writes an Exec argument: in double quotes, with ", `, $ and
# \ escaped by a backslash, where it holds a character the format reserves; then each backslash
# doubled and a line break written \n, as in every string value; a % written %%.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/${QV_DESKTOP_PROGRAM}")
set(quote FALSE)
foreach(reserved " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
  string(FIND "${exec}" "${reserved}" at)
  if(at GREATER_EQUAL 0)
    set(quote TRUE)
  endif()
endforeach()
if(quote)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(escaped "\"" "`" "$")
    string(REPLACE "${escaped}" "\\${escaped}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

set(QV_DESKTOP_EXEC "${exec}")
configure_file("${QV_DESKTOP_TEMPLATE}" "${QV_DESKTOP_STAGE}/${QV_DESKTOP_PROGRAM}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${QV_DESKTOP_STAGE}/${QV_DESKTOP_PROGRAM}.desktop")
