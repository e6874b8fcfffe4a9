# Checks that the desktop entry, the icon and the metainfo in QUELLE all carry the application id
# KENNUNG: a dock finds the entry by the window class and the icon by the entry's Icon key, a
# software centre the entry by the metainfo's launchable.

set(fehler)
macro(verlangen datei muster was)
  file(READ ${QUELLE}/${datei} inhalt)
  if(NOT inhalt MATCHES "${muster}")
    list(APPEND fehler "${datei}: ${was} ist nicht ${KENNUNG}")
  endif()
endmacro()

string(REPLACE "." "\\." k "${KENNUNG}")
verlangen(${KENNUNG}.desktop "\nIcon=${k}\n" "Icon")
verlangen(${KENNUNG}.desktop "\nStartupWMClass=${k}\n" "StartupWMClass")
verlangen(${KENNUNG}.metainfo.xml "<id>${k}</id>" "<id>")
verlangen(${KENNUNG}.metainfo.xml "<launchable type=\"desktop-id\">${k}\\.desktop</launchable>" "<launchable>")
if(NOT EXISTS ${QUELLE}/${KENNUNG}.svg)
  list(APPEND fehler "${KENNUNG}.svg fehlt")
endif()

# one name only: no desktop file, icon or metainfo of another name beside them
file(GLOB andere RELATIVE ${QUELLE} ${QUELLE}/*.desktop ${QUELLE}/*.svg ${QUELLE}/*.metainfo.xml)
list(REMOVE_ITEM andere ${KENNUNG}.desktop ${KENNUNG}.svg ${KENNUNG}.metainfo.xml)
if(andere)
  list(APPEND fehler "Dateien mit anderem Namen: ${andere}")
endif()

if(fehler)
  list(JOIN fehler "\n  " text)
  message(FATAL_ERROR "Anwendungskennung uneinheitlich:\n  ${text}")
endif()
