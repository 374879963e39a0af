# Screen fonts, converted at build time from Debian's font packages into a generated source
# file; the program reads no font file when it runs.
set(BLOXEN_HERSHEY_TRIPLEX "/usr/share/hershey-fonts/rowmant.jhf" CACHE FILEPATH
    "Hershey font for TRIPLEX_FONT (package hershey-fonts-data)")
set(BLOXEN_HERSHEY_GOTHIC "/usr/share/hershey-fonts/gothgbt.jhf" CACHE FILEPATH
    "Hershey font for GOTHIC_FONT (package hershey-fonts-data)")
set(BLOXEN_HERSHEY_SCRIPT "/usr/share/hershey-fonts/scriptc.jhf" CACHE FILEPATH
    "Hershey font for TRIPLEX_SCR_FONT (package hershey-fonts-data)")
set(BLOXEN_CONSOLE_FONT_8 "/usr/share/consolefonts/Lat15-VGA8.psf.gz" CACHE FILEPATH
    "8x8 console font for the default font (package console-setup-linux)")
set(BLOXEN_CONSOLE_FONT_16 "/usr/share/consolefonts/Lat15-VGA16.psf.gz" CACHE FILEPATH
    "8x16 console font for console text (package console-setup-linux)")

foreach(var BLOXEN_HERSHEY_TRIPLEX BLOXEN_HERSHEY_GOTHIC BLOXEN_HERSHEY_SCRIPT)
    if(NOT EXISTS "${${var}}")
        message(FATAL_ERROR "Font data ${${var}} not found. Install the Debian package "
                            "hershey-fonts-data (apt-get install hershey-fonts-data) or set ${var}.")
    endif()
endforeach()
foreach(var BLOXEN_CONSOLE_FONT_8 BLOXEN_CONSOLE_FONT_16)
    if(NOT EXISTS "${${var}}")
        message(FATAL_ERROR "Font data ${${var}} not found. Install the Debian package "
                            "console-setup-linux (apt-get install console-setup-linux) or set ${var}.")
    endif()
endforeach()

if(BLOXEN_FONTGEN_EXECUTABLE)
    set(bloxen_fontgen_command "${BLOXEN_FONTGEN_EXECUTABLE}")
else()
    set(bloxen_fontgen_command bloxen_fontgen)
endif()

set(BLOXEN_FONT_DATA "${CMAKE_CURRENT_BINARY_DIR}/font_data.cpp")
add_custom_command(
    OUTPUT "${BLOXEN_FONT_DATA}"
    COMMAND ${bloxen_fontgen_command}
            --triplex "${BLOXEN_HERSHEY_TRIPLEX}"
            --gothic "${BLOXEN_HERSHEY_GOTHIC}"
            --script "${BLOXEN_HERSHEY_SCRIPT}"
            --bitmap8 "${BLOXEN_CONSOLE_FONT_8}"
            --bitmap16 "${BLOXEN_CONSOLE_FONT_16}"
            --output "${BLOXEN_FONT_DATA}"
    DEPENDS ${bloxen_fontgen_command}
            "${BLOXEN_HERSHEY_TRIPLEX}" "${BLOXEN_HERSHEY_GOTHIC}" "${BLOXEN_HERSHEY_SCRIPT}"
            "${BLOXEN_CONSOLE_FONT_8}" "${BLOXEN_CONSOLE_FONT_16}"
    COMMENT "Converting the screen fonts"
    VERBATIM)

target_sources(bloxen_platform PRIVATE font_stroke.cpp font_bitmap.cpp "${BLOXEN_FONT_DATA}")
