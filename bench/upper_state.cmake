# The upper-state benchmark makes a QGuiApplication of its own.
target_link_libraries(bench_upper_state PRIVATE Qt6::Gui)
