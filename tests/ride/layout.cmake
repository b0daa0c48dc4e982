# The plug-in's editor layout and the developer preset dump, with the bundle's bitmaps taken from
# the checked-in resources. Threaded: the editor's tick thread runs while the layout is built and
# torn down.
malvoren_test(malvoren_layout_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenPresetDumpTest.cpp
  LIBS malvoren
  THREADED)
target_compile_definitions(malvoren_layout_test PRIVATE
  MALVOREN_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources/img")
