# One static library per subsystem folder; its sources are the folder's .cpp files.
function(lk_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(lk_${name} STATIC ${sources})
  target_include_directories(lk_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lk_${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per test folder; every .cpp file in it is a part of the suite.
function(lk_add_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lk_testing_base GTest::gtest GTest::gtest_main GTest::gmock)
  set(labels fast)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}"
    ENVIRONMENT "LARKSPIRE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LARKSPIRE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
