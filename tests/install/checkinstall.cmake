# Installs the build into PREFIX and checks what a desktop needs to open a ".crv" file with the
# program.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(program quorvex quorvex-cli)
    if(NOT EXISTS "${PREFIX}/bin/${program}")
        message(FATAL_ERROR "${program} is not installed")
    endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/quorvex.desktop" entry)
foreach(line "Type=Application" "Exec=quorvex %f" "MimeType=application/x-quorvex-exam;")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
    endif()
endforeach()

# The file type as the desktop's MIME database compiled it.
find_program(update_mime update-mime-database REQUIRED)
execute_process(COMMAND ${update_mime} "${PREFIX}/share/mime" RESULT_VARIABLE updated)
file(STRINGS "${PREFIX}/share/mime/globs2" globs REGEX "x-quorvex-exam")
if(NOT updated EQUAL 0 OR NOT globs MATCHES "application/x-quorvex-exam:\\*\\.crv")
    message(FATAL_ERROR "the MIME database does not map *.crv to the exam type: ${globs}")
endif()
