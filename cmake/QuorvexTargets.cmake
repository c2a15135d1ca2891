# Common compile settings for every target of the project.
add_library(quorvex_options INTERFACE)
target_compile_options(quorvex_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(quorvex_options INTERFACE
    QT_NO_KEYWORDS)

if(QUORVEX_SANITIZE)
    target_compile_options(quorvex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(quorvex_options INTERFACE -fsanitize=address,undefined)
endif()

if(QUORVEX_FUZZ)
    # Every library is instrumented for coverage; only the harnesses link the fuzzer's main.
    target_compile_options(quorvex_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(quorvex_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(quorvex_options INTERFACE QUORVEX_FUZZING_BUILD)
endif()

# quorvex_library(NAME SOURCES... [QT Core Gui ...] [DEPENDS targets...])
function(quorvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;QT;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC quorvex_options ${ARG_DEPENDS})
    foreach(component IN LISTS ARG_QT)
        target_link_libraries(${name} PUBLIC Qt6::${component})
    endforeach()
endfunction()

# quorvex_test(NAME SOURCES... DEPENDS targets...)
function(quorvex_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quorvex_options GTest::gtest GTest::gtest_main ${ARG_DEPENDS})
    target_compile_definitions(${name} PRIVATE QUORVEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    # A test that skips itself is reported as skipped, not as passed.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# quorvex_cli_test(NAME SOURCES... DEPENDS targets...): a test that runs the built quorvex-cli.
function(quorvex_cli_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    quorvex_test(${name} SOURCES ${ARG_SOURCES} DEPENDS Qt6::Core ${ARG_DEPENDS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                               ${PROJECT_SOURCE_DIR}/tests/acquisition)
    target_compile_definitions(${name} PRIVATE QUORVEX_CLI_PATH="$<TARGET_FILE:quorvex-cli>")
    add_dependencies(${name} quorvex-cli)
endfunction()
