# cmake -DBUILD_DIR=B -DPREFIX=P -P Install_Prefix.cmake
#
# Lays a fresh install of the build B under P, as a system-wide install is
# for its users: whatever an earlier run left under P goes (made writable
# first: that run left it read-only), `cmake --install B --prefix P` puts the
# installed files there, and then no folder or file under P keeps a write
# bit, so a program run from it as a user other than root finds its program
# folder not writable and keeps its files in the user's own folders.
foreach(needed BUILD_DIR PREFIX)
  if(NOT ${needed})
    message(FATAL_ERROR "Install_Prefix.cmake needs -D${needed}=...")
  endif()
endforeach()

if(EXISTS "${PREFIX}")
  # chmod -R changes no link's target: a link under P may lead anywhere.
  execute_process(COMMAND chmod -R u+w "${PREFIX}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot make the earlier install under ${PREFIX} writable to remove it")
  endif()
  file(REMOVE_RECURSE "${PREFIX}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${PREFIX} failed (${result})")
endif()

execute_process(COMMAND chmod -R a-w "${PREFIX}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot take the write bits off ${PREFIX}")
endif()
