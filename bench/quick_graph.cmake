# The quick-graph benchmark draws the window's charts: it needs the windows,
# and for the OpenGL drawing option the OpenGL widget (its chart surface).
target_link_libraries(bench_quick_graph PRIVATE movra_online_ui)
find_package(Qt6 QUIET COMPONENTS OpenGLWidgets)
if(TARGET Qt6::OpenGLWidgets)
  target_link_libraries(bench_quick_graph PRIVATE Qt6::OpenGLWidgets)
  target_compile_definitions(bench_quick_graph PRIVATE MOVRA_BENCH_OPENGL=1)
endif()
