# The stand-in host: its parts on their own, and the host program riding the built bundle.
pkg_check_modules(HOST_EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(HOST_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
malvoren_test(host_test
  SOURCES host/BundleInfoTest.cpp host/HostControlSettingsTest.cpp host/HostOptionsTest.cpp
    host/PngFileTest.cpp host/ProgrammeMeasurementTest.cpp host/AudioFileTest.cpp
    host/ReplacingFileTest.cpp
  LIBS malvoren_host_core PkgConfig::HOST_EBUR128 PkgConfig::HOST_TEST_PNG)

# The snapshot against the window-system stand-ins linked into the test itself.
malvoren_test(host_editor_snapshot_test
  SOURCES host/EditorSnapshotTest.cpp
  LIBS malvoren_host_core carbon coregraphics corefoundation)

# Threaded: inside the host the plug-in's editor runs its tick thread beside the ride.
malvoren_test(host_end_to_end_test
  SOURCES host/HostEndToEndTest.cpp
  LIBS malvoren_host_core PkgConfig::HOST_TEST_PNG
  THREADED)
target_compile_definitions(host_end_to_end_test PRIVATE
  MALVOREN_HOST_BINARY="$<TARGET_FILE:malvoren-host>")
add_dependencies(host_end_to_end_test malvoren-host)

# The host program as a file tool, run as a child process: refused and failed writes, memory, pipes,
# containers, the progress line and the warnings.
malvoren_test(host_files_test
  SOURCES host/HostFilesTest.cpp
  LIBS malvoren_host_core)
target_compile_definitions(host_files_test PRIVATE
  MALVOREN_HOST_BINARY="$<TARGET_FILE:malvoren-host>")
add_dependencies(host_files_test malvoren-host)
