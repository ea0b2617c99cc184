# The tests' own code is built unoptimised: what they test comes optimised
# from the libraries, and a test's source then compiles in about half the
# time. The precompiled header the tests share is built the same way.
function(tessaly_test_code_flags TARGET)
  target_compile_options(${TARGET} PRIVATE -O0)
endfunction()

# tessaly_add_test(<name> SOURCES ... LIBS ... [XVFB] [DNSSD] [WEBENGINE] [TIMEOUT s] [ENV VAR=value ...])
#
# WEBENGINE marks a test that starts Qt WebEngine (see the sanitized build below).
#
# Every test runs offscreen in a home, config and temp folder of its own
# under the build tree; the test's main() empties them on start.
function(tessaly_add_test NAME)
  cmake_parse_arguments(T "XVFB;DNSSD;WEBENGINE" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE tessaly_testsupport Qt6::Test ${T_LIBS})
  target_precompile_headers(${NAME} REUSE_FROM tessaly_test_pch)
  tessaly_test_code_flags(${NAME})
  # Every test includes its own moc output: the generated file is empty and
  # need not load the 170 MB precompiled header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${NAME}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_dependencies(${NAME} tessaly_qml)
  set(_root ${CMAKE_BINARY_DIR}/test-env/${NAME})
  set(_env
    "QT_QPA_PLATFORM=offscreen"
    "QT_QUICK_BACKEND=software"
    "HOME=${_root}/home"
    "XDG_CONFIG_HOME=${_root}/config"
    "XDG_DATA_HOME=${_root}/data"
    "XDG_CACHE_HOME=${_root}/cache"
    "XDG_RUNTIME_DIR=${_root}/runtime"
    "TMPDIR=${_root}/tmp"
    "TESSALY_TEST_ENV_ROOT=${_root}"
    "AVAHI_COMPAT_NOWARN=1"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent"
    "DBUS_SESSION_BUS_ADDRESS="
    "QT_LOGGING_RULES=tessaly.sql.debug=false"
    ${T_ENV})
  if(T_XVFB)
    list(REMOVE_ITEM _env "QT_QPA_PLATFORM=offscreen")
    list(APPEND _env "QT_QPA_PLATFORM=xcb")
    # xvfb-run keeps its authority file in TMPDIR, which the test empties
    # at start: give it /tmp and hand the test its own folder again.
    add_test(NAME ${NAME}
      COMMAND env TMPDIR=/tmp xvfb-run -a -s "-screen 0 1920x1080x24"
              env TMPDIR=${_root}/tmp $<TARGET_FILE:${NAME}>)
  elseif(T_DNSSD)
    add_test(NAME ${NAME}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/support/dnssd-namespace.sh $<TARGET_FILE:${NAME}>)
  else()
    add_test(NAME ${NAME} COMMAND ${NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(TESSALY_SANITIZE)
    # Instrumented code runs a few times slower: so do the tests' own
    # waits for the network (TestEnvironment::scaledMs).
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    list(APPEND _env "TESSALY_TEST_TIME_SCALE=4")
  endif()
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
  if(TESSALY_SANITIZE AND T_WEBENGINE)
    # Qt WebEngine's own teardown frees an object through a base of another
    # size; the check stays on for every test that does not start it.
    set_tests_properties(${NAME} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
endfunction()

# tessaly_add_test_variant(<test> <suffix> ENV VAR=value ...)
# Runs an existing test executable once more under another environment
# (another TZ, say), as the CTest test <test>_<suffix>.
function(tessaly_add_test_variant NAME SUFFIX)
  cmake_parse_arguments(V "" "" "ENV" ${ARGN})
  get_test_property(${NAME} ENVIRONMENT _env)
  get_test_property(${NAME} TIMEOUT _timeout)
  set(_root ${CMAKE_BINARY_DIR}/test-env/${NAME})
  set(_newroot ${CMAKE_BINARY_DIR}/test-env/${NAME}_${SUFFIX})
  list(TRANSFORM _env REPLACE "${_root}" "${_newroot}")
  foreach(kv ${V_ENV})
    string(REGEX REPLACE "=.*" "" _key "${kv}")
    list(FILTER _env EXCLUDE REGEX "^${_key}=")
  endforeach()
  list(APPEND _env ${V_ENV})
  add_test(NAME ${NAME}_${SUFFIX} COMMAND ${NAME})
  set_tests_properties(${NAME}_${SUFFIX} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${_timeout})
endfunction()

# tessaly_split_backends(<test>)
# A long test whose cases run on both database backends
# (TestDatabase::addBackendData) runs as two ctest entries that can run side
# by side: <test> on SQLite and <test>_postgresql. A variant of its own
# (another TZ) made afterwards runs on SQLite; give its PostgreSQL half
# TESSALY_TEST_BACKEND=postgresql.
function(tessaly_split_backends NAME)
  get_test_property(${NAME} ENVIRONMENT _env)
  list(APPEND _env "TESSALY_TEST_BACKEND=sqlite")
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${_env}")
  tessaly_add_test_variant(${NAME} postgresql ENV TESSALY_TEST_BACKEND=postgresql)
endfunction()
