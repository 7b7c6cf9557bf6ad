# tivano_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per call, linked with the shared test main (which
# creates the offscreen QApplication), registered with ctest.
function(tivano_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tivano_test_main ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TIVANO_DIST_DIR=${TIVANO_DIST_DIR}"
    TIMEOUT 600)
endfunction()
