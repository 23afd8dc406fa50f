# GoogleTest for a cross-build, built for the target from the source Debian ships with
# libgtest-dev (nothing is downloaded): for the tests, and for the window systems' test driver,
# which the window's benchmark drives the window with.
set(VELTO_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's source")
if(NOT EXISTS ${VELTO_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source in ${VELTO_GTEST_SOURCE} (Debian: libgtest-dev)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# Its sources are not ours: built quietly, without our warning flags.
get_directory_property(velto_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${VELTO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${velto_options}")
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
  # Its headers as system headers, so that our warnings do not look into them.
  get_target_property(dirs ${t} INTERFACE_INCLUDE_DIRECTORIES)
  set_target_properties(${t} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
endforeach()
