# The Debian package (tools/package.sh runs cpack with this) and the files
# that install beside the executables: manual pages, the copyright, and the
# service's units and configuration once they exist. The executables come
# from the install(TARGETS ...) rules where they are built; rules marked
# EXCLUDE_FROM_ALL (the virtual board) stay out of the package.
#
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for the package, so that the
# configuration goes to /etc rather than /usr/local/etc.

set(TARVELLE_PACKAGE_MAINTAINER "Brumholt <tarvelle-monitor@brumholt.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The service's configuration, installed by resources/systemd with its
# units; the package keeps it as a conffile.
set(TARVELLE_CONF_FILE ${PROJECT_SOURCE_DIR}/resources/systemd/tarvelle-monitor.conf)

set(tarvelle_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarvelle-monitor)
set(tarvelle_packaging_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(tarvelle_generated_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${tarvelle_generated_dir})

# Debian wants manual pages and changelogs compressed, reproducibly: no name
# or time stamp in the gzip header (-n).
function(tarvelle_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" gzip ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(manual_pages tarvelle-monitor)
if(TARGET tarvelle-monitord)
    list(APPEND manual_pages tarvelle-monitord)
endif()
if(TARGET tarvelle-monitorctl)
    list(APPEND manual_pages tarvelle-monitorctl)
endif()
set(compressed_docs)
foreach(page ${manual_pages})
    tarvelle_gzip(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${tarvelle_generated_dir}/${page}.1.gz)
    list(APPEND compressed_docs ${tarvelle_generated_dir}/${page}.1.gz)
    install(FILES ${tarvelle_generated_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
tarvelle_gzip(${tarvelle_packaging_dir}/changelog ${tarvelle_generated_dir}/changelog.gz)
list(APPEND compressed_docs ${tarvelle_generated_dir}/changelog.gz)
add_custom_target(tarvelle_compressed_docs ALL DEPENDS ${compressed_docs})

install(FILES ${tarvelle_packaging_dir}/copyright ${tarvelle_generated_dir}/changelog.gz
    ${PROJECT_SOURCE_DIR}/docs/control-protocol.md
    DESTINATION ${tarvelle_doc_dir})

set(tarvelle_conffiles)
if(EXISTS ${TARVELLE_CONF_FILE})
    string(APPEND tarvelle_conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/tarvelle-monitor.conf\n")
endif()

# --- CPack -------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelle-monitor)
set(CPACK_PACKAGE_VENDOR Brumholt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARVELLE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "heartbeat source for the Tarvelle USB watchdog board")
# CPack puts the summary first and indents each line; "." is a blank line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarvelle Monitor keeps a Tarvelle USB hardware watchdog board fed: it sends
the board a heartbeat over its serial port every 3 seconds, and the board
resets the PC when the heartbeats stop for longer than the watchdog period.
.
The tray program also sets the period, drives the board's reset and power
channels, runs its self tests and, in ping mode, withholds the heartbeat
while a chosen host does not answer.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarvelle-monitor.example.org")
# Library dependencies from dpkg-shlibdeps; ping mode runs ping.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "iputils-ping")
if(tarvelle_conffiles)
    file(WRITE ${tarvelle_generated_dir}/conffiles "${tarvelle_conffiles}")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tarvelle_generated_dir}/conffiles)
else()
    file(REMOVE ${tarvelle_generated_dir}/conffiles)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
