# Run by CPack between the install into its staging tree and packing it: removes the marker
# of a self-updating application folder (ANWENDUNGSORDNER) from the package's tree.
file(GLOB_RECURSE marken "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/ANWENDUNGSORDNER")
if(NOT marken)
  message(FATAL_ERROR "ANWENDUNGSORDNER fehlt im Paketbaum ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
file(REMOVE ${marken})
