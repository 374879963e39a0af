# The Windows program: a window program (no console window of its own) with its icon, version
# and manifest as resources, linked statically. The icon is drawn by a tools/icongen built for
# the build machine (`make windows` builds it first).
set(BLOXEN_ICONGEN_EXECUTABLE "" CACHE FILEPATH
    "A bloxen_icongen built for the build machine, to draw the Windows program's icon")
if(NOT BLOXEN_ICONGEN_EXECUTABLE)
    message(FATAL_ERROR "The Windows build needs -DBLOXEN_ICONGEN_EXECUTABLE=/path/to/bloxen_icongen "
                        "(built for this machine: cmake --build build/release --target bloxen_icongen).")
endif()
enable_language(RC)

set(BLOXEN_ICO ${CMAKE_BINARY_DIR}/bloxen.ico)
add_custom_command(OUTPUT ${BLOXEN_ICO}
    COMMAND ${BLOXEN_ICONGEN_EXECUTABLE} ${BLOXEN_ICO} 16 20 24 32 40 48 64 256
    DEPENDS ${BLOXEN_ICONGEN_EXECUTABLE}
    COMMENT "Drawing the Windows icon")

set(BLOXEN_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(BLOXEN_VERSION_QUAD "${PROJECT_VERSION}.0")
set(BLOXEN_MANIFEST ${CMAKE_BINARY_DIR}/bloxen.manifest)
configure_file(data/windows/bloxen.manifest ${BLOXEN_MANIFEST} @ONLY)
configure_file(data/windows/bloxen.rc.in ${CMAKE_BINARY_DIR}/bloxen.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/bloxen.rc PROPERTIES
    OBJECT_DEPENDS "${BLOXEN_ICO};${BLOXEN_MANIFEST}")
target_sources(bloxen PRIVATE ${CMAKE_BINARY_DIR}/bloxen.rc)
target_link_options(bloxen PRIVATE -mwindows -s)

# The zip to hand out: the program, a README for Windows players and the licences, as text
# files with the line ends Windows' own editors expect.
find_program(BLOXEN_ZIP zip REQUIRED)
set(BLOXEN_ZIP_FILE ${CMAKE_BINARY_DIR}/bloxen-${PROJECT_VERSION}-windows-x64.zip)
set(BLOXEN_VERSION ${PROJECT_VERSION})
set(BLOXEN_ZIP_TEXTS "")
foreach(text IN ITEMS data/windows/README.txt LICENSE NOTICE)
    get_filename_component(name ${text} NAME_WE)
    set(out ${CMAKE_BINARY_DIR}/zip/${name}.txt)
    configure_file(${text} ${out} @ONLY NEWLINE_STYLE CRLF)
    list(APPEND BLOXEN_ZIP_TEXTS ${out})
endforeach()
add_custom_command(OUTPUT ${BLOXEN_ZIP_FILE}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${BLOXEN_ZIP_FILE}
    COMMAND ${BLOXEN_ZIP} -j -q -X ${BLOXEN_ZIP_FILE} $<TARGET_FILE:bloxen> ${BLOXEN_ZIP_TEXTS}
    DEPENDS bloxen ${BLOXEN_ZIP_TEXTS}
    COMMENT "Packing ${BLOXEN_ZIP_FILE}")
add_custom_target(bloxen_zip DEPENDS ${BLOXEN_ZIP_FILE})

# For the tests under Wine: a program started as Explorer starts one, text typed without keys
# (tests/windows/).
if(BLOXEN_TESTS)
    add_executable(bloxen_start_detached tests/windows/start_detached.cpp)
    target_link_libraries(bloxen_start_detached PRIVATE bloxen_options)
    # Text typed as on-screen keyboards type it.
    add_executable(bloxen_send_text tests/windows/send_text.cpp)
    target_link_libraries(bloxen_send_text PRIVATE bloxen_options)
    target_link_options(bloxen_send_text PRIVATE -municode)
endif()
