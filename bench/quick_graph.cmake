# The quick-graph benchmark draws the window's charts: it needs the windows.
target_link_libraries(bench_quick_graph PRIVATE movra_ui)
