# tivano_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per call, linked with the shared test main (which
# creates the offscreen QApplication), registered with ctest.
function(tivano_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tivano_test_main ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TIVANO_DIST_DIR=${TIVANO_DIST_DIR};TIVANO_SERVER=$<TARGET_FILE:tivano-server>;TIVANO_AV_GENERATED=1"
    TIMEOUT 600)
endfunction()

# tivano_add_fuzz(<name> SOURCES <files...> LIBS <targets...> CORPUS <folder>)
# A fuzz target (LLVMFuzzerTestOneInput). With TIVANO_FUZZ (a clang build,
# see scripts/fuzz.sh) it becomes a libFuzzer program; otherwise a plain
# program that replays the seed corpus, registered with ctest.
option(TIVANO_FUZZ "Build fuzz targets with libFuzzer (clang)" OFF)
if(TIVANO_FUZZ)
  # Coverage and sanitizers for the code under test too, not only the targets.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
function(tivano_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(TIVANO_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
