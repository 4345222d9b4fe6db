# The main window TForm1, the splash window, the form registry and the
# program's start and end.
vx_forms_library(vx_mainwindow_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Verbole2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Introscr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataPageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrosstabWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClassificationWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainCommandsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelBarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageStateWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlapFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListEditingFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EntryDialogsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KwicWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CooccurrenceWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AIWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IntroFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PhraseWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserLogFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewUserFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectPropFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreprocessingRoutinesFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChooseVarFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigurationWizardFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InterfaceLanguageFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpellingWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddWordsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedEntityWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThesaurusWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmptyCategorizationFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MatchingWordsFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UnknownWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordEmbeddingWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorrespondenceWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WordGridActionsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClusterViewsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeoWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableChartWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestionsPanelFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SuggestionsWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryHandOff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TopicAnalysesWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisTabsWiring.cpp
  DEPS vx_mainwindow vx_shell_forms vx_progress_forms vx_programsettings_forms vx_project_forms
       vx_frequencies_forms vx_datawindow_forms vx_crosstab_forms vx_shellutil_forms vx_engine_forms
       vx_casefilter_forms vx_dictionaries vx_kwic_forms vx_cooccurrence_forms vx_import_forms
       vx_ai_forms vx_phrases_forms vx_charts_forms vx_scripts_forms vx_spelling_forms
       vx_classification_forms
       vx_topics_forms
       vx_addwords_forms
       vx_thesaurus_forms
       vx_reports_forms
       vx_thesaurus
       vx_unknownwords_forms
       vx_embedding
       vx_skos_forms
       vx_correspondence_forms
       vx_sentences
       vx_postscripts_forms
       vx_geo_forms
)
target_compile_definitions(vx_mainwindow_forms PRIVATE
  VX_PROGRAM_VERSION="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
# French and Spanish captions, compiled by lrelease and built into the program.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
qt_add_translations(vx_mainwindow_forms
  TS_FILES ${PROJECT_SOURCE_DIR}/resources/translations/verbolex_fr.ts
           ${PROJECT_SOURCE_DIR}/resources/translations/verbolex_es.ts
  RESOURCE_PREFIX /i18n
  LUPDATE_OPTIONS -no-obsolete)
