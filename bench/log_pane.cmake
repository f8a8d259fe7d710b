# The log-pane benchmark shows the main window: it needs the shell's windows.
target_link_libraries(bench_log_pane PRIVATE movra_core_ui)
