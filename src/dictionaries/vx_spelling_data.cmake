# The spelling dictionaries of the program folder's "Proof/", built at build
# time by the speller's own writer from Debian's word lists (scripts/install-deps
# installs them). A list that is not installed is left out.
add_executable(vx_make_dictionary ${PROJECT_SOURCE_DIR}/src/tools/make-dictionaries/MakeDictionaries.cpp)
target_link_libraries(vx_make_dictionary PRIVATE vx_spelling)
target_compile_options(vx_make_dictionary PRIVATE ${VX_WARNINGS})
set_target_properties(vx_make_dictionary PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(VX_WORD_LISTS
  "American|wamerican|american-english|American English"
  "British|wbritish|british-english|British English"
  "French|wfrench|french|French"
  "Spanish|wspanish|spanish|Spanish"
  "Italian|witalian|italian|Italian"
  "German|wngerman|ngerman|German"
  "Dutch|wdutch|dutch|Dutch"
  "Portuguese|wportuguese|portuguese|Portuguese")
set(VX_DICTIONARY_FILES)
foreach(_vx_entry IN LISTS VX_WORD_LISTS)
  string(REPLACE "|" ";" _vx_fields "${_vx_entry}")
  list(GET _vx_fields 0 _vx_name)
  list(GET _vx_fields 1 _vx_package)
  list(GET _vx_fields 2 _vx_list)
  list(GET _vx_fields 3 _vx_language)
  set(_vx_source /usr/share/dict/${_vx_list})
  if(NOT EXISTS ${_vx_source})
    message(STATUS "Spelling dictionary ${_vx_name} left out: ${_vx_source} is missing (Debian package ${_vx_package})")
    continue()
  endif()
  set(_vx_output "${CMAKE_BINARY_DIR}/bin/Proof/${_vx_name}.pdct")
  add_custom_command(
    OUTPUT ${_vx_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/bin/Proof"
    COMMAND vx_make_dictionary ${_vx_source} ${_vx_output}
            "${_vx_language} word list from the Debian package ${_vx_package} (UTF-8)"
    DEPENDS vx_make_dictionary ${_vx_source}
    COMMENT "Building the spelling dictionary ${_vx_name}"
    VERBATIM)
  list(APPEND VX_DICTIONARY_FILES ${_vx_output})
endforeach()
add_custom_target(vx_spelling_dictionaries ALL DEPENDS ${VX_DICTIONARY_FILES})
