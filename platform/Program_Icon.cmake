# The programs' application icon (Program_Icon): found at run time in the
# hicolor folders, and a few sizes of it built into the programs for when the
# files are missing. The built-in sizes are among those resources/icons paints
# (its target saverdeck_icons writes them into GLOWSAVER_ICON_FOLDER).
set(program_icon_sizes 16 32 48 64)
set(program_icon_pngs)
foreach(size IN LISTS program_icon_sizes)
  foreach(program glowsaver saverdeck)
    list(APPEND program_icon_pngs ${GLOWSAVER_ICON_FOLDER}/${size}x${size}/apps/${program}.png)
  endforeach()
endforeach()
set(program_icon_source ${CMAKE_CURRENT_BINARY_DIR}/Program_Icon_Builtin.cpp)
# The lists go to the script with commas (a semicolon would split the command).
string(REPLACE ";" "," program_icon_size_list "${program_icon_sizes}")
add_custom_command(
  OUTPUT ${program_icon_source}
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${GLOWSAVER_ICON_FOLDER} -DPROGRAMS=glowsaver,saverdeck
          -DSIZES=${program_icon_size_list} -DOUTPUT=${program_icon_source}
          -P ${CMAKE_SOURCE_DIR}/resources/icons/Icon_Embed.cmake
  DEPENDS saverdeck_icons ${program_icon_pngs} ${CMAKE_SOURCE_DIR}/resources/icons/Icon_Embed.cmake
  COMMENT "Building the programs' icons into the platform layer"
  VERBATIM
)
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Program_Icon.cpp ${program_icon_source})
