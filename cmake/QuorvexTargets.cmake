# Common compile settings for every target of the project.
include(GoogleTest)
add_library(quorvex_options INTERFACE)
target_compile_options(quorvex_options INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(quorvex_options INTERFACE
    QT_NO_KEYWORDS)

if(QUORVEX_SANITIZE)
    target_compile_options(quorvex_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
    target_link_options(quorvex_options INTERFACE -fsanitize=address,undefined)
    # The sanitized build is the tests' build, whose programs start about 1 400 times a run: linked
    # position-dependent, a program does not relocate its own hundreds of thousands of addresses at
    # every start (about a third of a sanitized test program's start-up). The installed program is
    # built without the sanitizers and stays position-independent.
    target_link_options(quorvex_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(QUORVEX_FUZZ)
    # Every library is instrumented for coverage; only the harnesses link the fuzzer's main.
    target_compile_options(quorvex_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(quorvex_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(quorvex_options INTERFACE QUORVEX_FUZZING_BUILD)
endif()

# Linked with lld where it is installed: links of sanitized programs take a fraction of the time.
find_program(QUORVEX_LLD_PROGRAM ld.lld)
if(QUORVEX_LLD_PROGRAM)
    option(QUORVEX_LLD "Link with lld" ON)
else()
    option(QUORVEX_LLD "Link with lld" OFF)
endif()
if(QUORVEX_LLD)
    target_link_options(quorvex_options INTERFACE -fuse-ld=lld)
endif()

# Precompiled headers: the Qt, standard library and GoogleTest headers most files include, parsed
# once per flavour by a holder target and reused by every library and test of that flavour. Off
# by default when ccache compiles (ccache does not cache files compiled with a precompiled header
# unless told to be sloppy about it, and a warm cache is faster still), and with compilers other
# than GCC (clang refuses a header precompiled with other macro definitions).
if(NOT DEFINED QUORVEX_PCH)
    set(pch_default ON)
    if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(pch_default OFF)
    endif()
    option(QUORVEX_PCH "Precompile the common Qt, standard and GoogleTest headers" ${pch_default})
endif()

set(QUORVEX_PCH_core
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QSettings> <QString> <QStringList> <QTimer> <QVariant> <QJsonArray> <QJsonDocument> <QJsonObject>
    <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <span> <string> <vector>)
set(QUORVEX_PCH_gui ${QUORVEX_PCH_core}
    <QColor> <QFont> <QFontMetricsF> <QGuiApplication> <QImage> <QPainter> <QPointF> <QRectF> <QTransform>)
set(QUORVEX_PCH_widgets ${QUORVEX_PCH_gui}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QKeyEvent> <QLabel>
    <QLineEdit> <QMouseEvent> <QProgressBar> <QPushButton> <QRadioButton> <QScrollBar> <QTabWidget>
    <QVBoxLayout> <QWidget>)
set(QUORVEX_PCH_test ${QUORVEX_PCH_core}
    <QCoreApplication> <QProcess> <QStandardPaths> <QTemporaryDir> <gtest/gtest.h>)
# Not QtTest: its headers read QT_TESTCASE_BUILDDIR, which differs in each test folder.
set(QUORVEX_PCH_guitest ${QUORVEX_PCH_widgets}
    <QCoreApplication> <QProcess> <QStandardPaths> <QTemporaryDir> <gtest/gtest.h>)
set(QUORVEX_PCH_QT_core Core)
set(QUORVEX_PCH_QT_gui Core Gui)
set(QUORVEX_PCH_QT_widgets Core Gui Widgets)
set(QUORVEX_PCH_QT_test Core)
set(QUORVEX_PCH_QT_guitest Core Gui Widgets)

# quorvex_use_pch(TARGET FLAVOUR): TARGET reuses the holder of FLAVOUR's precompiled header.
function(quorvex_use_pch target flavour)
    if(NOT QUORVEX_PCH)
        return()
    endif()
    set(holder quorvex_pch_${flavour})
    if(NOT TARGET ${holder})
        set(source ${PROJECT_BINARY_DIR}/pch/${flavour}.cpp)
        if(NOT EXISTS ${source})
            file(WRITE ${source} "// Holder of the ${flavour} precompiled header.\n")
        endif()
        add_library(${holder} OBJECT ${source})
        target_link_libraries(${holder} PRIVATE quorvex_options)
        foreach(component IN LISTS QUORVEX_PCH_QT_${flavour})
            target_link_libraries(${holder} PRIVATE Qt6::${component})
        endforeach()
        if(flavour MATCHES "test")
            target_link_libraries(${holder} PRIVATE GTest::gtest)
        endif()
        set_target_properties(${holder} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
        target_precompile_headers(${holder} PRIVATE ${QUORVEX_PCH_${flavour}})
    endif()
    # The holder's flags: position-independent code as Qt asks. A file that cannot use the
    # precompiled header says so instead of silently parsing every header again.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# quorvex_library(NAME SOURCES... [QT Core Gui ...] [DEPENDS targets...])
function(quorvex_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;QT;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC quorvex_options ${ARG_DEPENDS})
    foreach(component IN LISTS ARG_QT)
        target_link_libraries(${name} PUBLIC Qt6::${component})
    endforeach()
    if(ARG_QT MATCHES "Widgets")
        quorvex_use_pch(${name} widgets)
    elseif(ARG_QT MATCHES "Gui")
        quorvex_use_pch(${name} gui)
    elseif(ARG_QT)
        quorvex_use_pch(${name} core)
    endif()
endfunction()

# quorvex_test(NAME SOURCES... DEPENDS targets...)
# NAME is an object library holding the file's tests (compile definitions, include folders and
# dependencies set on NAME stay NAME's own); it is linked into one test program per folder of
# tests/ (`<folder>_suite`, e.g. `storage_suite`), or into `gui_suite` when its sources list
# tests/support/guitestmain.cpp (tests that need a Qt application). A test with its own `main`
# keeps a program of its own named NAME. ctest lists every test case by its own name either way.
# Every test program hashes passwords at the tests' small cost (quorvex_password_cost_test); the
# command-line tests run the real quorvex-cli, which hashes at the installed programs' cost.
# Fewer programs: fewer sanitized links, the costliest steps of the build.
set(QUORVEX_GUI_TEST_MAIN ${PROJECT_SOURCE_DIR}/tests/support/guitestmain.cpp)
function(quorvex_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    set(kind gtest)
    set(sources)
    set(automoc OFF)
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        if(source STREQUAL QUORVEX_GUI_TEST_MAIN)
            set(kind gui)
            continue()
        endif()
        file(STRINGS ${source} own_main REGEX "^int main\\(" LIMIT_COUNT 1)
        if(own_main)
            set(kind own)
        endif()
        file(STRINGS ${source} has_qobject REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
        if(has_qobject)
            set(automoc ON)
        endif()
        list(APPEND sources ${source})
    endforeach()

    if(kind STREQUAL own)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE quorvex_options GTest::gtest GTest::gtest_main ${ARG_DEPENDS}
                                              quorvex_password_cost_test)
        target_compile_definitions(${name} PRIVATE QUORVEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
        quorvex_discover_tests(${name} ${CMAKE_CURRENT_BINARY_DIR})
        return()
    endif()

    if(kind STREQUAL gui)
        set(suite gui_suite)
    else()
        cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR}/tests
                   OUTPUT_VARIABLE folder)
        string(REPLACE "/" "_" folder "${folder}")
        set(suite ${folder}_suite)
    endif()
    # A source two tests of one suite share (a helper) is compiled once, with the first.
    get_property(suite_sources GLOBAL PROPERTY QUORVEX_SUITE_SOURCES_${suite})
    list(REMOVE_ITEM sources ${suite_sources})
    set_property(GLOBAL APPEND PROPERTY QUORVEX_SUITE_SOURCES_${suite} ${sources})

    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PUBLIC quorvex_options GTest::gtest ${ARG_DEPENDS})
    target_compile_definitions(${name} PRIVATE QUORVEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    set_target_properties(${name} PROPERTIES AUTOMOC ${automoc})
    if(kind STREQUAL gui)
        target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Test)
        quorvex_use_pch(${name} guitest)
    else()
        target_link_libraries(${name} PUBLIC Qt6::Core)
        quorvex_use_pch(${name} test)
    endif()

    get_property(suites GLOBAL PROPERTY QUORVEX_SUITES)
    if(NOT suite IN_LIST suites)
        set_property(GLOBAL APPEND PROPERTY QUORVEX_SUITES ${suite})
        set_property(GLOBAL PROPERTY QUORVEX_SUITE_KIND_${suite} ${kind})
        set_property(GLOBAL PROPERTY QUORVEX_SUITE_DIR_${suite} ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEX_SUITE_PARTS_${suite} ${name})

    get_property(deferred GLOBAL PROPERTY QUORVEX_SUITES_DEFERRED)
    if(NOT deferred)
        set_property(GLOBAL PROPERTY QUORVEX_SUITES_DEFERRED TRUE)
        cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quorvex_add_test_suites)
    endif()
endfunction()

# Called once, after every folder has added its tests: one program per suite.
function(quorvex_add_test_suites)
    get_property(suites GLOBAL PROPERTY QUORVEX_SUITES)
    foreach(suite IN LISTS suites)
        get_property(kind GLOBAL PROPERTY QUORVEX_SUITE_KIND_${suite})
        get_property(parts GLOBAL PROPERTY QUORVEX_SUITE_PARTS_${suite})
        get_property(dir GLOBAL PROPERTY QUORVEX_SUITE_DIR_${suite})
        if(kind STREQUAL gui)
            add_executable(${suite} ${QUORVEX_GUI_TEST_MAIN})
            target_link_libraries(${suite} PRIVATE Qt6::Widgets)
        else()
            add_executable(${suite})
            target_link_libraries(${suite} PRIVATE GTest::gtest_main)
        endif()
        target_link_libraries(${suite} PRIVATE quorvex_options GTest::gtest ${parts} quorvex_password_cost_test)
        set_target_properties(${suite} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
        quorvex_discover_tests(${suite} ${dir})
    endforeach()
endfunction()

function(quorvex_discover_tests target dir)
    # A test that skips itself is reported as skipped, not as passed. The listing of a sanitized
    # program that starts a Qt application may take longer than the default 5 s on a busy machine.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
        WORKING_DIRECTORY ${dir}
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
