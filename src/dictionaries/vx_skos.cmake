# SKOS thesauri and taxonomies: RDF/XML (QXmlStreamReader) and Turtle (serd)
# read into concepts and labels, laid out as a tree, the choice written as
# dictionary lines. "languages.tsv" of the program folder names the label
# languages; it is made from Debian's iso-codes (ISO 639-2).
pkg_check_modules(VX_SERD REQUIRED IMPORTED_TARGET GLOBAL serd-0)
vx_core_library(vx_skos SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SkosUnit.cpp
  DEPS vx_dictionaries vx_services PkgConfig::VX_SERD
)
set(VX_ISO639_JSON /usr/share/iso-codes/json/iso_639-2.json)
if(EXISTS ${VX_ISO639_JSON})
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/bin/languages.tsv"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${VX_ISO639_JSON} -DOUTPUT=${CMAKE_BINARY_DIR}/bin/languages.tsv
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeLanguages.cmake
    DEPENDS ${VX_ISO639_JSON} ${PROJECT_SOURCE_DIR}/cmake/MakeLanguages.cmake
    COMMENT "Writing the language names of ISO 639-2"
    VERBATIM)
  add_custom_target(vx_languages_table ALL DEPENDS "${CMAKE_BINARY_DIR}/bin/languages.tsv")
  add_dependencies(vx_skos vx_languages_table)
else()
  message(STATUS "languages.tsv left out: ${VX_ISO639_JSON} is missing (Debian package iso-codes)")
endif()
