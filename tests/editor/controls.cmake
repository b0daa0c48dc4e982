# The plug-in's own controls: level scope, knobs, popup menu, radio buttons, click area, help menu.
malvoren_test(editor_controls_test
  SOURCES ILoudnessScopeTest.cpp IKnobMultiControlTextTest.cpp IMyPopupMenuTest.cpp
    IMyHelpMenuExtTest.cpp
  LIBS editor test_support)
malvoren_test(editor_scope_thread_test
  SOURCES ILoudnessScopeThreadTest.cpp
  LIBS editor
  THREADED)
