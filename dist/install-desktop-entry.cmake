# Writes the desktop entry into the install folder, pointing at the program and its icon
# there. Run by `cmake --install` (install(SCRIPT) in src/CMakeLists.txt), where
# CMAKE_INSTALL_PREFIX is the folder the entry will name; DESTDIR, when set, is only
# where the files are put for packaging.

file(READ "${CMAKE_CURRENT_LIST_DIR}/brelvo.desktop" entry)

# Exec takes the program as a quoted argument, so that a folder with spaces works. Inside
# the quotes '"', '`', '$' and '\' are escaped with a backslash, and then, as in any
# string value of the file, every backslash is escaped once more; a literal '%' is '%%'.
set(program "${CMAKE_INSTALL_PREFIX}/Brelvo1_0")
string(REPLACE "\\" "\\\\" program "${program}")
foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" program "${program}")
endforeach()
string(REPLACE "\\" "\\\\" program "${program}")
string(REPLACE "%" "%%" program "${program}")

# Icon is a plain string value: spaces need nothing, a backslash is escaped.
set(icon "${CMAKE_INSTALL_PREFIX}/brelvo.png")
string(REPLACE "\\" "\\\\" icon "${icon}")

string(REPLACE "Exec=Brelvo1_0" "Exec=\"${program}\"" entry "${entry}")
string(REPLACE "Icon=brelvo" "Icon=${icon}" entry "${entry}")
set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/brelvo.desktop")
message(STATUS "Installing: ${path}")
file(WRITE "${path}" "${entry}")
