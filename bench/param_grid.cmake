# The grid benchmark paints the parameter-system window offscreen: it needs the windows.
target_link_libraries(bench_param_grid PRIVATE movra_params_ui)
