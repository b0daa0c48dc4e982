# Saved state: the state chunk, preset slots and makers, XML preset documents and files.
malvoren_test(framework_state_test
  SOURCES StateTest.cpp PresetsTest.cpp PresetXmlTest.cpp PresetXmlFilesTest.cpp
  LIBS test_support)
