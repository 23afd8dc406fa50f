# Tests of a cross-build: GoogleTest built for the target from the source Debian ships with
# libgtest-dev (nothing is downloaded), and every test program run through Wine.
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

if(WIN32)
  find_program(VELTO_WINE wine REQUIRED)
  # How a test program under Wine names a file of the build or source tree: Wine's drive Z:
  # is the root of the Linux file system.
  set(VELTO_HOST_ROOT "Z:")
  # One throw-away prefix per build folder; scripts/wine-session makes it afresh for each run.
  set(VELTO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${VELTO_WINE_PREFIX})
endif()

# Starts and exits of a test program and of txa2txd, again and again beside the rest of the
# pass: under Wine a program that ends while a thread of it is still starting can take the
# wine process down after it has done its work, on a loaded machine now and then.
if(WIN32)
  set(velto_start_exit_loop ${PROJECT_SOURCE_DIR}/scripts/start-exit-loop 20 6
      ${PROJECT_SOURCE_DIR}/scripts/wine-run ${VELTO_WINE_PREFIX})
  add_test(NAME start_exit_loop.classlib_test
           COMMAND ${velto_start_exit_loop} $<TARGET_FILE:classlib_test>
                   --gtest_filter=FileManagerTest.*
           WORKING_DIRECTORY $<TARGET_FILE_DIR:classlib_test>)
  add_test(NAME start_exit_loop.txa2txd
           COMMAND ${velto_start_exit_loop} $<TARGET_FILE:txa2txd>
                   --list ${VELTO_HOST_ROOT}${PROJECT_SOURCE_DIR}/examples/sample.txa)
endif()
