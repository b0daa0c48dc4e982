# The parameter table and the factory presets.
malvoren_test(ride_params_test
  SOURCES MalvorenParamsTest.cpp
  LIBS ride_params test_support)
