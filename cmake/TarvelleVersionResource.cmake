# Gives a Windows executable its version information (resources/version.rc.in):
# product, file version and description.
function(tarvelle_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    set(TARVELLE_FILE_DESCRIPTION "${description}")
    set(TARVELLE_FILE_NAME "${target}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
