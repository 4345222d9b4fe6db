# One ctest entry per GoogleTest suite (`--gtest_filter=Suite.*`), listed when
# ctest runs. A process per case cost more than most cases: Qt, the private
# home and the static objects were set up ~2,400 times per run.
#
# vx_list_test_suites(<executable> <ctest file> <working folder> [<suite>...])
# writes the add_test() lines of the executable's suites into <ctest file>,
# labelled with the executable's name (`ctest -L test_data`). The suites named
# after the folder keep one entry per case: their cases depend on running first.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) under ctest
function(vx_list_test_suites exe ctest_file workdir)
  set(alone ${ARGN})
  get_filename_component(label "${exe}" NAME)
  execute_process(
    COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot list the tests of ${exe} (${result}):\n${output}")
  endif()
  string(REPLACE ";" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    set(name "")
    # Suite lines end in "." (typed suites: "Suite/0.  # TypeParam = ...").
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite IN_LIST alone)
        set(name "${suite}")
        set(filter "${suite}.*")
      endif()
    elseif(suite IN_LIST alone AND line MATCHES "^  ([^ ]+)")
      set(name "${suite}.${CMAKE_MATCH_1}")
      set(filter "${name}")
    endif()
    if(name)
      string(APPEND script
        "add_test([==[${name}]==] [==[${exe}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
        " ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS ${label}"
        " SKIP_REGULAR_EXPRESSION [==[Every selected test was skipped]==])\n")
    endif()
  endforeach()
  file(WRITE "${ctest_file}" "${script}")
endfunction()
