# The Round benchmark opens the parameter-system window offscreen.
target_link_libraries(bench_param_round PRIVATE movra_params_ui)
