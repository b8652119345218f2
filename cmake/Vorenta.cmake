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

# vorenta_add_test(<name> SOURCES <files...> LIBS <targets...> [THREADS <gtest filter>])
# One GoogleTest binary linked with the test harness (offscreen QApplication main, temporary program folders).
# THREADS names its tests that run work on other threads (the grid's releasing thread, a lock held from
# another thread, a job's or a collection's worker), as --gtest_filter takes them ("*" for all): they carry
# the label `threads`, which a build for the thread sanitizer runs with `ctest -L threads`.
function(vorenta_add_test name)
  cmake_parse_arguments(T "" "THREADS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vorenta_test_support ${T_LIBS})
  # The program's own tests also fail when a box opens while the program's connection holds a transaction.
  if("kaoqin_app" IN_LIST T_LIBS OR "vorenta_test_terminal" IN_LIST T_LIBS)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ProgramTransactions.cpp)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One variable only: a list here would be split into separate properties. The harness main() chooses the
  # offscreen platform itself.
  set(properties ENVIRONMENT "VORENTA_APP_DIR=${VORENTA_APP_DIR}" TIMEOUT 300)
  if(T_THREADS)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${T_THREADS}"
      PROPERTIES ${properties} LABELS threads)
  endif()
  # The rest, without the label.
  if(NOT T_THREADS STREQUAL "*")
    set(rest)
    if(T_THREADS)
      set(rest TEST_FILTER "-${T_THREADS}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      ${rest}
      PROPERTIES ${properties})
  endif()
endfunction()

# The program folder build/app can be copied or installed anywhere: the program and the libraries in it find
# each other through a search path relative to their own folder ($ORIGIN), never through the build tree.
# Called once all targets exist; covers every shared library and executable that lands in the folder.
function(vorenta_relocatable_app_folder)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        get_target_property(out ${t} LIBRARY_OUTPUT_DIRECTORY)
      elseif(type STREQUAL "EXECUTABLE")
        get_target_property(out ${t} RUNTIME_OUTPUT_DIRECTORY)
      else()
        continue()
      endif()
      if(out STREQUAL VORENTA_APP_DIR)
        set_target_properties(${t} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
      endif()
    endforeach()
  endwhile()
endfunction()
