# What the release files are made of, besides the programs: the version for the Windows
# resources, the icon in the sizes Windows and the Linux menus ask for, and README.txt.
#
# Everything generated lands in VELTO_GENERATED_DIR, which a resource script of a program gets
# as an include folder: there `#include "velto_version.h"` and `1 ICON "velto.ico"` resolve.

set(VELTO_PUBLISHER "velto developers" CACHE STRING
    "Who publishes velto: the Windows resources, the setup program, the Debian maintainer")
set(VELTO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
set(VELTO_ICON_FILE ${VELTO_GENERATED_DIR}/velto.ico)
# Windows asks for 16 to 256 pixels; 48 is the size the freedesktop menus must find.
set(VELTO_ICON_SIZES 16 24 32 48 64 128 256)

configure_file(${CMAKE_CURRENT_LIST_DIR}/velto_version.h.in
               ${VELTO_GENERATED_DIR}/velto_version.h @ONLY)

# --- the icon ------------------------------------------------------------------------------------
# Drawn once as packaging/velto.svg; every bitmap is made from it at build time, so that no
# binary image is kept in the repository.
find_program(VELTO_RSVG_CONVERT rsvg-convert)
find_program(VELTO_ICOTOOL icotool)
if(NOT VELTO_RSVG_CONVERT OR NOT VELTO_ICOTOOL)
  message(FATAL_ERROR "The icon is made with rsvg-convert (librsvg2-bin) and icotool "
                      "(icoutils); scripts/install-deps installs both")
endif()
set(_velto_svg ${PROJECT_SOURCE_DIR}/packaging/velto.svg)
set(VELTO_ICON_PNGS "")
foreach(size IN LISTS VELTO_ICON_SIZES)
  set(png ${VELTO_GENERATED_DIR}/icons/velto-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTO_GENERATED_DIR}/icons
    COMMAND ${VELTO_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${_velto_svg}
    DEPENDS ${_velto_svg}
    COMMENT "Drawing the ${size}-pixel icon"
    VERBATIM)
  list(APPEND VELTO_ICON_PNGS ${png})
endforeach()
# The two large images are kept as PNG inside the .ico (as Windows Vista and later read them):
# as bitmaps they would take 320 KB of every program that carries the icon.
set(_velto_bitmaps ${VELTO_ICON_PNGS})
list(FILTER _velto_bitmaps EXCLUDE REGEX "-(128|256)\\.png$")
add_custom_command(OUTPUT ${VELTO_ICON_FILE}
  COMMAND ${VELTO_ICOTOOL} -c -o ${VELTO_ICON_FILE} ${_velto_bitmaps}
          -r ${VELTO_GENERATED_DIR}/icons/velto-128.png
          -r ${VELTO_GENERATED_DIR}/icons/velto-256.png
  DEPENDS ${VELTO_ICON_PNGS}
  COMMENT "Making velto.ico"
  VERBATIM)
add_custom_target(velto_icon ALL DEPENDS ${VELTO_ICON_FILE} ${VELTO_ICON_PNGS})

# --- README.txt ----------------------------------------------------------------------------------
# The README's part for users, with Windows line ends, for the zip and the setup program. The
# README marks that part itself, so the two never drift apart.
set(VELTO_README_TXT ${VELTO_GENERATED_DIR}/README.txt)
add_custom_command(OUTPUT ${VELTO_README_TXT}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${VELTO_README_TXT}
          -P ${CMAKE_CURRENT_LIST_DIR}/readme_for_users.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/readme_for_users.cmake
  COMMENT "Taking README.txt from the README"
  VERBATIM)
add_custom_target(velto_readme ALL DEPENDS ${VELTO_README_TXT})

# velto_windows_resources(TARGET DESCRIPTION text [ICON])
# Gives a Windows program its version resource (VERSIONINFO: the project's version, the
# publisher, DESCRIPTION, the file's name) and, with ICON, velto's icon as its first icon, the
# one Explorer shows. Does nothing outside Windows builds.
function(velto_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "ICON" "DESCRIPTION" "" ${ARGN})
  set(VELTO_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(VELTO_RC_NAME ${target})
  set(VELTO_RC_FILE_NAME ${target}.exe)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/velto_version.rc.in ${rc} @ONLY)
  if(ARG_ICON)
    file(APPEND ${rc} "\n1 ICON \"velto.ico\"\n")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VELTO_ICON_FILE})
    add_dependencies(${target} velto_icon)
  endif()
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${VELTO_GENERATED_DIR})
endfunction()
