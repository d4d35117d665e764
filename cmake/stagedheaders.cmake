# Include roots of their own for the library's targets (see the top-level
# CMakeLists.txt for why).
#
#   papanel_stage_headers(<target> [BASE <dir>] [HEADERS <header>...])
#
# Gives <target> the include directory ${PROJECT_BINARY_DIR}/staged/<target>
# (PUBLIC, or INTERFACE for an interface library) and registers it. The tree
# holds a link to each of the target's headers under the name it is included
# by, its path relative to BASE (default: the project root), so that
# "dialogs/stationsel.h" is staged/papanel_dialogs/dialogs/stationsel.h. The
# headers are the target's .h sources, and HEADERS besides (an interface
# library names its headers there).
#
#   papanel_make_staged_trees()
#
# Makes the trees of every registered target anew; called once at the end of
# the top-level CMakeLists.txt, when every folder has added its sources. The
# links point into the source tree: an edited header needs no new configure
# run, a header added to a target does (as any new source does).

function(papanel_stage_headers target)
    cmake_parse_arguments(S "" "BASE" "HEADERS" ${ARGN})
    if(S_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "papanel_stage_headers(${target}): unknown arguments ${S_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT S_BASE)
        set(S_BASE ${PROJECT_SOURCE_DIR})
    endif()
    get_filename_component(base "${S_BASE}" ABSOLUTE)
    set(headers)
    foreach(header IN LISTS S_HEADERS)
        get_filename_component(header "${header}" ABSOLUTE)
        list(APPEND headers ${header})
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    else()
        set(scope PUBLIC)
    endif()
    target_include_directories(${target} ${scope}
        $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/staged/${target}>)

    set_property(GLOBAL APPEND PROPERTY PAPANEL_STAGED_TARGETS ${target})
    set_property(GLOBAL PROPERTY PAPANEL_STAGED_BASE_${target} ${base})
    set_property(GLOBAL PROPERTY PAPANEL_STAGED_HEADERS_${target} ${headers})
endfunction()

function(papanel_make_staged_trees)
    get_property(targets GLOBAL PROPERTY PAPANEL_STAGED_TARGETS)
    foreach(target IN LISTS targets)
        get_property(base GLOBAL PROPERTY PAPANEL_STAGED_BASE_${target})
        get_property(headers GLOBAL PROPERTY PAPANEL_STAGED_HEADERS_${target})
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(dir ${target} SOURCE_DIR)
            get_target_property(sources ${target} SOURCES)
            foreach(source IN LISTS sources)
                if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.h$")
                    continue()
                endif()
                get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${dir})
                list(APPEND headers ${source})
            endforeach()
        endif()

        set(root ${PROJECT_BINARY_DIR}/staged/${target})
        file(REMOVE_RECURSE ${root})
        file(MAKE_DIRECTORY ${root})
        foreach(header IN LISTS headers)
            file(RELATIVE_PATH name ${base} ${header})
            if(name MATCHES "^\\.\\./")
                message(FATAL_ERROR "${target}: the header ${header} is not under ${base}")
            endif()
            get_filename_component(parent ${root}/${name} DIRECTORY)
            file(MAKE_DIRECTORY ${parent})
            file(CREATE_LINK ${header} ${root}/${name} SYMBOLIC COPY_ON_ERROR)
        endforeach()
    endforeach()
endfunction()
