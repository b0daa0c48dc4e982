# The plug-in class, through the host stand-in's process.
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
