# The application id, a reversed domain of the project's plus the program's name: the name of the
# desktop entry, the icon and the metainfo, and the window class. Read by the program's build and by the
# fuzz build, which compiles the same sources.
set(KADRINO_KENNUNG de.kadrino.Kadrino)

# Only start.cpp needs it, so a change rebuilds nothing else.
function(kadrino_kennung_setzen start_cpp)
  set_source_files_properties(${start_cpp} PROPERTIES COMPILE_DEFINITIONS "KADRINO_KENNUNG=\"${KADRINO_KENNUNG}\"")
endfunction()
