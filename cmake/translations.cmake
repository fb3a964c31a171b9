# tarvelle_translations(out_qrc ts...): the .qm files of the .ts sources,
# made with Qt's lrelease, and a resource collection holding them as
# :/translations/<name>.qm. Natively with CMake's Qt5LinguistTools; in a
# cross build with the build machine's lrelease, which makes the same files.
function(tarvelle_translations out_qrc)
    set(ts_files ${ARGN})
    if(NOT CMAKE_CROSSCOMPILING)
        find_package(Qt5LinguistTools 5.15 REQUIRED)
        qt5_add_translation(qm_files ${ts_files} OPTIONS -silent)
    else()
        find_program(TARVELLE_LRELEASE NAMES lrelease-qt5 lrelease
            PATHS /usr/lib/qt5/bin /usr/lib/x86_64-linux-gnu/qt5/bin NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
        set(qm_files "")
        foreach(ts IN LISTS ts_files)
            get_filename_component(name ${ts} NAME_WE)
            set(qm ${CMAKE_CURRENT_BINARY_DIR}/${name}.qm)
            add_custom_command(OUTPUT ${qm}
                COMMAND ${TARVELLE_LRELEASE} -silent ${ts} -qm ${qm}
                DEPENDS ${ts} VERBATIM)
            list(APPEND qm_files ${qm})
        endforeach()
    endif()
    set(qrc ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc)
    set(entries "")
    foreach(qm IN LISTS qm_files)
        get_filename_component(name ${qm} NAME)
        string(APPEND entries "        <file alias=\"${name}\">${qm}</file>\n")
    endforeach()
    file(WRITE ${qrc}.in "<RCC>\n    <qresource prefix=\"/translations\">\n${entries}    </qresource>\n</RCC>\n")
    configure_file(${qrc}.in ${qrc} COPYONLY)
    # rcc reads the .qm files: they must exist before it runs.
    set_source_files_properties(${qrc} PROPERTIES OBJECT_DEPENDS "${qm_files}")
    set(${out_qrc} ${qrc} PARENT_SCOPE)
endfunction()
