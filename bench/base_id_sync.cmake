# The synchronisation benchmark drives the window offscreen: it needs the windows.
target_link_libraries(bench_base_id_sync PRIVATE movra_params_ui)
