# velto_test(NAME SOURCES... [LIBS libs...] [ENV VAR=value...] [LOCK resource] [GUI]
#            [POINTER filter])
# LOCK names what no two of its cases may use at once (a file every case writes). GUI marks a
# program that opens windows: its cases carry the label "gui" (ctest -L gui) and end after 60 s
# whatever the default, since every wait of theirs gives up after 20 s and says for what.
# POINTER names, as a GoogleTest filter, the cases that move the pointer and wait for it to rest
# (a row's tip): every program on the display shares the pointer and what stands under it, so
# such a case runs alone, with no other case of any program beside it.
# One GoogleTest program; its cases are registered with ctest one by one, discovered when the
# tests run (not at build time), so that a cross or sanitizer build still configures.
function(velto_test name)
  if(NOT VELTO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "LOCK;POINTER" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velto_test_main velto_testing GTest::gtest)
  set(properties "")
  if(ARG_ENV)
    list(APPEND properties ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_GUI)
    list(APPEND properties LABELS gui TIMEOUT 60)
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  # A case of a table is named as gtest names it (see testing/case_names_testing.h), never by
  # the bytes of its value.
  set(discovery DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  if(NOT ARG_POINTER)
    gtest_discover_tests(${name} ${discovery} PROPERTIES ${properties})
    return()
  endif()
  gtest_discover_tests(${name} ${discovery} TEST_FILTER "-${ARG_POINTER}"
                       PROPERTIES ${properties})
  gtest_discover_tests(${name} ${discovery} TEST_FILTER "${ARG_POINTER}"
                       TEST_LIST ${name}_POINTER_TESTS PROPERTIES ${properties} RUN_SERIAL TRUE)
endfunction()

# velto_sources(OUT DIR): the library sources of a folder: every *.cc that is not a test or a
# helper of tests (*_testing_*), not a libFuzzer target, and not written for the other
# operating system. The window systems live in folders of their own (ui/qt/, ui/win32/).
function(velto_sources out)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(result "")
  foreach(f IN LISTS all)
    get_filename_component(n ${f} NAME)
    if(n MATCHES "_test\\.cc$" OR n MATCHES "_fuzz\\.cc$" OR n MATCHES "_testing_")
      continue()
    endif()
    if(WIN32 AND n MATCHES "_posix\\.cc$")
      continue()
    endif()
    if(NOT WIN32 AND n MATCHES "_win32\\.cc$")
      continue()
    endif()
    list(APPEND result ${f})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# velto_tests(OUT PATTERN): the test sources of a folder matching PATTERN (a glob).
function(velto_tests out pattern)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  set(${out} ${all} PARENT_SCOPE)
endfunction()
