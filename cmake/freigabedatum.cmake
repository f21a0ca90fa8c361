# The date of this release, for the man pages, the AppStream release list and the package's
# changelog: the time of the last commit, so that the same sources give the same files. Without
# git (a source archive) SOURCE_DATE_EPOCH holds, or else the time of configuring.
set(RV_FREIGABE_SEKUNDEN "$ENV{SOURCE_DATE_EPOCH}")
if(RV_FREIGABE_SEKUNDEN STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE RV_FREIGABE_SEKUNDEN OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
set(alte_epoche "$ENV{SOURCE_DATE_EPOCH}")
if(NOT RV_FREIGABE_SEKUNDEN STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${RV_FREIGABE_SEKUNDEN}")
endif()
string(TIMESTAMP RV_FREIGABEDATUM "%Y-%m-%d" UTC)
string(TIMESTAMP RV_FREIGABEZEIT "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${alte_epoche}")
