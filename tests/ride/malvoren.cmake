# The plug-in class, through the host stand-in's process, each instance with its own editor built
# from the checked-in bitmaps.
malvoren_test(malvoren_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/malvoren_construction_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/malvoren_audio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/malvoren_params_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/malvoren_scope_test.cpp
  LIBS malvoren)

malvoren_test(malvoren_threads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/malvoren_threads_test.cpp
  LIBS malvoren
  THREADED)

foreach(target IN ITEMS malvoren_test malvoren_threads_test)
  target_compile_definitions(${target} PRIVATE
    MALVOREN_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources/img")
endforeach()
