# Shared build helpers.

# pictorum_add_library(NAME SOURCES ... [LIBS ...])
# One static library per subsystem folder; its folder is on the include path of everything that links it,
# so headers are included as "common/StringFunctions.h" etc. (src/ is the include root).
function(pictorum_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC SQLITE_HAS_CODEC
    PICTORUM_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    PICTORUM_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    PICTORUM_VERSION_PATCH=${PROJECT_VERSION_PATCH}
    PICTORUM_INSTALLED_DATA_DIR="${CMAKE_INSTALL_PREFIX}/${PICTORUM_INSTALL_DATA_DIR}")
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# pictorum_add_test(NAME SOURCES ... [LIBS ...])
# A GoogleTest executable; widget tests run offscreen, every test gets its own temporary HOME-like folders
# through the fixtures in tests/support.
function(pictorum_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pictorum_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    PICTORUM_TEST_PROGRAM_DIR="${PICTORUM_PROGRAM_DIR}"
    PICTORUM_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endfunction()
