# The plug-in class, through the host stand-in's process, each instance with its own editor built
# from the checked-in bitmaps.
malvoren_test(malvoren_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenConstructionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenAudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenParamChangeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MalvorenScopeTest.cpp
  LIBS malvoren)

malvoren_test(malvoren_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MalvorenThreadsTest.cpp
  LIBS malvoren
  THREADED)

foreach(target IN ITEMS malvoren_test malvoren_threads_test)
  target_compile_definitions(${target} PRIVATE
    MALVOREN_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources/img")
endforeach()
