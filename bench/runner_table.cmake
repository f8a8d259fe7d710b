# The table benchmark runs the functions window offscreen: it needs the windows.
target_link_libraries(bench_runner_table PRIVATE movra_online_ui)
