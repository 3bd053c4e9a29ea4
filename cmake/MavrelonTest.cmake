# The Jet 4 fixtures that sampledata/ writes for the tests of the Access import: the
# sample's rows, and a few long memo values with the SQLite database they come from.
set(MAVRELON_JET4_FIXTURE ${CMAKE_BINARY_DIR}/testdata/jet4/Velmora.mdb)
set(MAVRELON_JET4_LONGMEMO_FIXTURE ${CMAKE_BINARY_DIR}/testdata/jet4-longmemo/Velmora.mdb)
set(MAVRELON_JET4_LONGMEMO_SOURCE ${CMAKE_BINARY_DIR}/testdata/jet4-longmemo/source.sqlite)

# mavrelon_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [WIDGETS])
# One Qt Test executable per unit, registered with CTest. Every test gets a private
# HOME, XDG folders and settings so that it never touches a real user's files;
# WIDGETS tests run on the offscreen platform.
function(mavrelon_add_test)
  if(NOT MAVRELON_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "WIDGETS" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    MAVRELON_PROGRAM_DIR="${MAVRELON_PROGRAM_DIR}"
    MAVRELON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MAVRELON_SHARED_TESTDATA="${PROJECT_SOURCE_DIR}/../shared/testdata"
    MAVRELON_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    MAVRELON_JET4_FIXTURE="${MAVRELON_JET4_FIXTURE}"
    MAVRELON_JET4_LONGMEMO_FIXTURE="${MAVRELON_JET4_LONGMEMO_FIXTURE}"
    MAVRELON_JET4_LONGMEMO_SOURCE="${MAVRELON_JET4_LONGMEMO_SOURCE}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set(env "HOME=${home}" "XDG_CONFIG_HOME=${home}/config" "XDG_CACHE_HOME=${home}/cache"
          "XDG_DATA_HOME=${home}/data" "XDG_RUNTIME_DIR=${home}/runtime" "LC_ALL=C.UTF-8")
  if(T_WIDGETS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(MAVRELON_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  file(MAKE_DIRECTORY ${home}/config ${home}/cache ${home}/data ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
