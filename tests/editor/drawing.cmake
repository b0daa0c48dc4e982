malvoren_test(editor_drawing_test
  SOURCES IGraphicsDrawingTest.cpp
  LIBS editor)
malvoren_test(editor_drawing_thread_test
  SOURCES IGraphicsDrawingThreadTest.cpp
  LIBS editor
  THREADED)
