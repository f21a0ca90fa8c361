# The npm packages the build needs (esbuild bundles the page, pdf.js is embedded in it), from
# package-lock.json. A plain `cmake -B build` installs them itself when node_modules is missing
# or was installed from another lock, with `npm ci` from npm's cache where it can, and records
# the lock's checksum as scripts/setup does. A node_modules that is a link (a worktree sharing
# another checkout's packages) belongs to someone else and is only checked.
set(rv_lock ${CMAKE_SOURCE_DIR}/package-lock.json)
set(rv_stempel ${RV_NODE_MODULES}/.rv-lock.sha256)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rv_lock})
file(SHA256 ${rv_lock} rv_lock_summe)
set(rv_stand "")
if(EXISTS ${rv_stempel})
  file(STRINGS ${rv_stempel} rv_stand LIMIT_COUNT 1)
endif()
if(NOT rv_stand STREQUAL rv_lock_summe)
  if(IS_SYMLINK ${RV_NODE_MODULES})
    message(WARNING "node_modules ist ein Verweis und passt nicht zu package-lock.json; "
                    "im Ordner, auf den er zeigt, scripts/setup ausführen")
  else()
    find_program(RV_NPM npm)
    if(NOT RV_NPM)
      message(FATAL_ERROR "npm fehlt: zuerst scripts/setup ausführen (installiert Node.js, npm und die "
                          "npm-Pakete aus package-lock.json), dann cmake erneut aufrufen")
    endif()
    message(STATUS "npm-Pakete aus package-lock.json werden installiert (npm ci)")
    execute_process(COMMAND ${RV_NPM} ci --prefer-offline --omit=optional --no-audit --no-fund --no-update-notifier
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE rv_npm_ergebnis)
    if(NOT rv_npm_ergebnis EQUAL 0)
      message(FATAL_ERROR "npm ci ist gescheitert (ohne Netz braucht es npm's Zwischenspeicher): "
                          "scripts/setup ausführen, dann cmake erneut aufrufen")
    endif()
    file(WRITE ${rv_stempel} "${rv_lock_summe}\n")
  endif()
endif()
foreach(rv_noetig .bin/esbuild pdfjs-dist/package.json)
  if(NOT EXISTS ${RV_NODE_MODULES}/${rv_noetig})
    message(FATAL_ERROR "${RV_NODE_MODULES}/${rv_noetig} fehlt: scripts/setup ausführen, dann cmake erneut aufrufen")
  endif()
endforeach()
