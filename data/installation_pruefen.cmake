# Installs the build tree BAUVERZEICHNIS with DESTDIR=ZIEL and checks that the program, its three
# desktop files named by the application id KENNUNG, the manual page and the documentation arrive
# there unchanged.

file(REMOVE_RECURSE ${ZIEL})
set(ENV{DESTDIR} ${ZIEL})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BAUVERZEICHNIS} --prefix /usr
                RESULT_VARIABLE ergebnis)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cmake --install ist gescheitert: ${ergebnis}")
endif()

set(wurzel ${ZIEL}/usr)
if(NOT EXISTS ${wurzel}/${BINDIR}/kadrino OR IS_DIRECTORY ${wurzel}/${BINDIR}/kadrino)
  message(FATAL_ERROR "fehlt: ${BINDIR}/kadrino")
endif()

set(quelle ${CMAKE_CURRENT_LIST_DIR})
set(gebaut ${BAUVERZEICHNIS}/data)
foreach(paar "${quelle}/${KENNUNG}.desktop|${DATADIR}/applications/${KENNUNG}.desktop"
             "${quelle}/${KENNUNG}.svg|${DATADIR}/icons/hicolor/scalable/apps/${KENNUNG}.svg"
             "${quelle}/${KENNUNG}.metainfo.xml|${DATADIR}/metainfo/${KENNUNG}.metainfo.xml"
             "${gebaut}/kadrino.1.gz|${MANDIR}/man1/kadrino.1.gz"
             "${quelle}/copyright|${DOCDIR}/copyright"
             "${gebaut}/changelog.gz|${DOCDIR}/changelog.gz")
  string(REPLACE "|" ";" paar "${paar}")
  list(GET paar 0 original)
  list(GET paar 1 ziel)
  if(NOT EXISTS ${wurzel}/${ziel})
    message(FATAL_ERROR "fehlt: ${ziel}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${original} ${wurzel}/${ziel}
                  RESULT_VARIABLE verschieden)
  if(NOT verschieden EQUAL 0)
    message(FATAL_ERROR "${ziel} weicht von ${original} ab")
  endif()
endforeach()

file(REMOVE_RECURSE ${ZIEL})
