# Packs an installed application folder as an update package, signs it and writes the release
# manifest for it:
#   cmake -DORDNER=<prefix>/lib/rovena-viewer -DVERSION=0.18.1 -DSCHLUESSEL=<secret key file>
#         -DADRESSE=<folder address of the release> -DPLATTFORM=linux-x86_64-tar -DZIEL=<folder>
#         [-DNOTIZEN=<text file>] -P paket_bauen.cmake
# gives ZIEL/rovena-viewer-VERSION-PLATTFORM.tar.gz, its .minisig and ZIEL/latest-viewer.json.
foreach(pflicht ORDNER VERSION SCHLUESSEL ADRESSE PLATTFORM ZIEL)
  if("${${pflicht}}" STREQUAL "")
    message(FATAL_ERROR "paket_bauen: ${pflicht} fehlt")
  endif()
endforeach()
if(NOT EXISTS "${ORDNER}/ANWENDUNGSORDNER")
  message(FATAL_ERROR "${ORDNER} ist kein installierter Anwendungsordner (ANWENDUNGSORDNER fehlt)")
endif()
find_program(MINISIGN minisign REQUIRED)

# A JSON string literal of any text.
function(json_text ergebnis text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${ergebnis} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(name "rovena-viewer-${VERSION}-${PLATTFORM}.tar.gz")
set(paket "${ZIEL}/${name}")
file(MAKE_DIRECTORY "${ZIEL}")
file(REMOVE "${paket}" "${paket}.minisig")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf "${paket}" --format=pax -- .
                WORKING_DIRECTORY "${ORDNER}" RESULT_VARIABLE ergebnis)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "paket_bauen: ${paket} konnte nicht gepackt werden")
endif()
execute_process(COMMAND ${MINISIGN} -S -s "${SCHLUESSEL}" -m "${paket}" -x "${paket}.minisig"
                        -t "rovena-viewer ${VERSION} ${PLATTFORM}"
                RESULT_VARIABLE ergebnis)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "paket_bauen: minisign konnte ${paket} nicht signieren")
endif()

file(READ "${paket}.minisig" signatur)
set(notizen "")
if(NOT "${NOTIZEN}" STREQUAL "")
  file(READ "${NOTIZEN}" notizen)
  string(STRIP "${notizen}" notizen)
endif()
string(TIMESTAMP jetzt "%Y-%m-%dT%H:%M:%SZ" UTC)
set(json "{}")
json_text(wert "${VERSION}")
string(JSON json SET "${json}" version "${wert}")
json_text(wert "${notizen}")
string(JSON json SET "${json}" notes "${wert}")
json_text(wert "${jetzt}")
string(JSON json SET "${json}" pub_date "${wert}")
json_text(url "${ADRESSE}/${name}")
json_text(sig "${signatur}")
string(JSON json SET "${json}" platforms "{\"${PLATTFORM}\": {\"url\": ${url}, \"signature\": ${sig}}}")
file(WRITE "${ZIEL}/latest-viewer.json" "${json}\n")
message(STATUS "Update-Paket: ${paket}")
message(STATUS "Update-Beschreibung: ${ZIEL}/latest-viewer.json")
