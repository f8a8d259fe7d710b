# The picker benchmark opens the picker window offscreen: it needs the windows.
target_link_libraries(bench_regmap_pickers PRIVATE movra_params_ui)
