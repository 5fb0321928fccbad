# Writes the icons' PNG files as a C++ source (run with cmake -P):
#   cmake -DFOLDER=<hicolor folder> -DPROGRAMS=glowsaver,saverdeck
#         -DSIZES=16,32 -DOUTPUT=<file.cpp> -P Icon_Embed.cmake
# The source defines the table of platform/Program_Icon_Builtin.h: each
# program's icon at each size, as the bytes of FOLDER/<N>x<N>/apps/<program>.png.
# The file is written under a temporary name and renamed when complete.
cmake_minimum_required(VERSION 3.25)
foreach(variable FOLDER PROGRAMS SIZES OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "Icon_Embed.cmake: ${variable} is not set")
  endif()
endforeach()
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "," ";" SIZES "${SIZES}")
set(arrays "")
set(rows "")
set(count 0)
foreach(program IN LISTS PROGRAMS)
  foreach(size IN LISTS SIZES)
    set(file ${FOLDER}/${size}x${size}/apps/${program}.png)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "Icon_Embed.cmake: no icon ${file}")
    endif()
    file(READ ${file} hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR length "${digits} / 2")
    # Sixteen bytes a line.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    string(MAKE_C_IDENTIFIER "${program}_${size}" name)
    string(APPEND arrays "const unsigned char ${name}[${length}] = {\n    ${bytes}};\n")
    string(APPEND rows "    {\"${program}\", ${size}, ${name}, sizeof ${name}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
file(WRITE ${OUTPUT}.part
  "// The programs' icons as PNG files, written by resources/icons/Icon_Embed.cmake\n"
  "// from the painted icons at build time.\n"
  "#include \"platform/Program_Icon_Builtin.h\"\n\n"
  "namespace {\n\n${arrays}\n}  // namespace\n\n"
  "const Program_Icon_Png Program_Icon_Builtin[] = {\n${rows}};\n"
  "const size_t Program_Icon_Builtin_Count = ${count};\n")
file(RENAME ${OUTPUT}.part ${OUTPUT})
