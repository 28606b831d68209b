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
  target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/Library.h>")
  # Sources are compiled in batches too: most of each one's cost is parsing the headers it shares with the others.
  # Names at file scope (also in anonymous namespaces) must therefore differ between the sources of a library.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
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
  # Test sources are compiled in batches: parsing the Qt and test-framework headers is most of each one's cost (one
  # source at a time with precompiled headers per executable took three to four times as long). A source in a batch
  # is an included file, so a test class derived from a fixture of internal linkage would warn
  # (-Wsubobject-linkage): a source's fixtures live in a namespace named after its folder and file
  # ("photolist_PhotoIntakeTest"), opened with a using-directive after it, not in an anonymous namespace.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # The tests of an executable run in a few processes that share them out (GoogleTest's sharding), not in a process
  # each: starting a process with the Qt libraries costs more than most tests. A failing shard prints which of its
  # tests failed; run the executable with --gtest_filter to run one test alone.
  set(shards ${PICTORUM_TEST_SHARDS})
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}:${number}/${shards} COMMAND ${name})
    set_tests_properties(${name}:${number}/${shards} PROPERTIES TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# pictorum_forbid_links(TARGET target LIBS lib ...)
# Stops the configuration when `target` links one of `LIBS`, directly or through any library it links (the layers
# below the windows must not depend on widgets or the network).
function(pictorum_forbid_links)
  cmake_parse_arguments(ARG "" "TARGET" "LIBS" ${ARGN})
  set(pending ${ARG_TARGET})
  set(seen "")
  set(path_${ARG_TARGET} "${ARG_TARGET}")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    set(links "")
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # A private link of a static library appears as $<LINK_ONLY:name>; other generator expressions are Qt's
      # own platform conditions and name no library of ours.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link MATCHES "\\$<")
        continue()
      endif()
      if(TARGET ${link})
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
      endif()
      foreach(forbidden IN LISTS ARG_LIBS)
        set(forbidden_name ${forbidden})
        if(TARGET ${forbidden})
          get_target_property(forbidden_aliased ${forbidden} ALIASED_TARGET)
          if(forbidden_aliased)
            set(forbidden_name ${forbidden_aliased})
          endif()
        endif()
        if(link STREQUAL forbidden_name)
          message(FATAL_ERROR "${ARG_TARGET} must not link ${forbidden} (through ${path_${current}} -> ${link})")
        endif()
      endforeach()
      if(NOT DEFINED path_${link})
        set(path_${link} "${path_${current}} -> ${link}")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
endfunction()
