# Tests of a cross-build: every test program run through Wine (GoogleTest for the target comes
# from googletest_for_target.cmake).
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
