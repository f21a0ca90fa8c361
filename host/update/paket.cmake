# The release in one command: cmake --build build --target update-paket
# installs the application folder into build/update-paket/baum, packs it, builds the Debian
# package (target deb), signs both with RV_UPDATE_SIGNIERSCHLUESSEL (minisign asks for its
# password) and writes latest-viewer.json with their addresses and signatures. Upload the
# files to RV_UPDATE_PAKETADRESSE.
set(RV_UPDATE_SIGNIERSCHLUESSEL "" CACHE FILEPATH
    "Geheimer minisign-Schlüssel für update-paket; leer: der Schlüssel dieses Build-Ordners")
set(RV_UPDATE_PAKETADRESSE "" CACHE STRING
    "Ordneradresse, unter der Paket und latest-viewer.json veröffentlicht werden; leer: der Ordner von RV_UPDATE_ADRESSE")
set(RV_UPDATE_NOTIZEN "" CACHE FILEPATH "Textdatei mit den Hinweisen zur neuen Fassung (optional)")

set(signierschluessel "${RV_UPDATE_SIGNIERSCHLUESSEL}")
if(signierschluessel STREQUAL "")
  set(signierschluessel "${RV_UPDATE_TESTSCHLUESSEL}")
endif()
set(paketadresse "${RV_UPDATE_PAKETADRESSE}")
if(paketadresse STREQUAL "")
  string(REGEX REPLACE "/[^/]*$" "" paketadresse "${RV_UPDATE_ADRESSE}")
endif()
# The architecture as the platform keys name it.
set(arch ${CMAKE_SYSTEM_PROCESSOR})
if(arch MATCHES "^i.86$")
  set(arch x86)
elseif(arch MATCHES "^arm")
  set(arch arm)
endif()
set(RV_UPDATE_PLATTFORM "linux-${arch}-${RV_UPDATE_ART}" CACHE INTERNAL "")
set(RV_UPDATE_PLATTFORM_DEB "linux-${arch}-deb" CACHE INTERNAL "")

set(paketordner ${CMAKE_BINARY_DIR}/update-paket)
add_custom_target(update-paket
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${paketordner}/baum
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${paketordner}/baum --component anwendung --strip
  COMMAND ${CMAKE_COMMAND} -DORDNER=${paketordner}/baum/${RV_ANWENDUNGSORDNER} -DVERSION=${PROJECT_VERSION}
          -DSCHLUESSEL=${signierschluessel} -DADRESSE=${paketadresse} -DPLATTFORM=${RV_UPDATE_PLATTFORM}
          -DNOTIZEN=${RV_UPDATE_NOTIZEN} -DZIEL=${paketordner}
          -DDEB=${RV_DEB_DATEI} -DPLATTFORM_DEB=${RV_UPDATE_PLATTFORM_DEB}
          -P ${CMAKE_CURRENT_LIST_DIR}/paket_bauen.cmake
  USES_TERMINAL
  COMMENT "Update-Pakete ${PROJECT_VERSION} für ${RV_UPDATE_PLATTFORM} und ${RV_UPDATE_PLATTFORM_DEB}")
# The Debian package comes from the target deb (paket/), which adds itself as a dependency.
if(TARGET rovena-viewer)
  add_dependencies(update-paket rovena-viewer)
endif()
