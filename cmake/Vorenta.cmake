include(GoogleTest)

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt, in name order.
function(vorenta_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vorenta_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest binary linked with the test harness (offscreen QApplication main, temporary program folders).
function(vorenta_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vorenta_test_support ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: a list here would be split into separate properties. The harness main() chooses
    # the offscreen platform itself.
    PROPERTIES ENVIRONMENT "VORENTA_APP_DIR=${VORENTA_APP_DIR}" TIMEOUT 300)
endfunction()
