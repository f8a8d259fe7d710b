# The start-up benchmark starts the program and a trivial Qt main window with
# a probe plug-in that reports when the window appears.
add_library(movra_startup_probe MODULE ${CMAKE_SOURCE_DIR}/bench/startup/probe.cpp)
target_link_libraries(movra_startup_probe PRIVATE Qt6::Widgets)
set_target_properties(movra_startup_probe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/probe/generic)
add_executable(bench_trivial_window ${CMAKE_SOURCE_DIR}/bench/startup/trivial_window.cpp)
target_link_libraries(bench_trivial_window PRIVATE Qt6::Widgets)
add_dependencies(bench_startup movra movra_startup_probe bench_trivial_window)
target_compile_definitions(bench_startup PRIVATE
  MOVRA_PROGRAM="$<TARGET_FILE:movra>"
  MOVRA_TRIVIAL_WINDOW="$<TARGET_FILE:bench_trivial_window>"
  MOVRA_PROBE_PATH="${CMAKE_BINARY_DIR}/bench/probe")
