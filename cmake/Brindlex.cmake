# Helpers shared by every folder of the tree.

# brindlex_sources(CORE a.cpp b.cpp UI c.cpp): a folder hands its model sources to brindlex_core
# and its view sources to brindlex_ui, so one tool keeps both halves in one room.
function(brindlex_sources)
    cmake_parse_arguments(ARG "" "" "CORE;UI" ${ARGN})
    foreach(file IN LISTS ARG_CORE)
        target_sources(brindlex_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    foreach(file IN LISTS ARG_UI)
        target_sources(brindlex_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
endfunction()

# Adds every folder below DIR that has a CMakeLists.txt, recursively and in name order, so a new
# folder joins the build without anyone editing a shared list. Folder CMakeLists files therefore
# never add their own subfolders.
function(brindlex_add_subdirectories dir)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${child})
            if(EXISTS ${child}/CMakeLists.txt)
                add_subdirectory(${child})
            endif()
            brindlex_add_subdirectories(${child})
        endif()
    endforeach()
endfunction()

function(brindlex_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()
