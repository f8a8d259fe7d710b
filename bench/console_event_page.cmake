# The event page benchmark paints the editor's event grid offscreen: it needs the windows.
target_link_libraries(bench_console_event_page PRIVATE movra_console_ui)
