# The language page benchmark paints the editor's grids offscreen: it needs the windows.
target_link_libraries(bench_lang_pages PRIVATE movra_lang_ui)
