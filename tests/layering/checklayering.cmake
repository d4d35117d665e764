# Builds the include probes of tests/layering and checks their outcome, then
# scans the sources for includes that get around the include roots.
#
#   cmake -DBUILD=<build dir> -DPROBES=<target>=<header>=<ALLOWED|REFUSED>|...
#         -DSOURCE=<source dir> -DFOLDERS=<folder>|... -P checklayering.cmake
string(REPLACE "|" ";" PROBES "${PROBES}")
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")

set(failures 0)
foreach(probe IN LISTS PROBES)
    string(REPLACE "=" ";" fields "${probe}")
    list(GET fields 0 target)
    list(GET fields 1 header)
    list(GET fields 2 expect)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(FIND "${output}" "${header}" named)
    if(expect STREQUAL "ALLOWED" AND NOT result EQUAL 0)
        message("FAIL ${target}: \"${header}\" must compile, but:\n${output}")
        math(EXPR failures "${failures} + 1")
    elseif(expect STREQUAL "REFUSED" AND result EQUAL 0)
        message("FAIL ${target}: \"${header}\" compiled; it must not be found")
        math(EXPR failures "${failures} + 1")
    elseif(expect STREQUAL "REFUSED"
           AND (named EQUAL -1 OR NOT output MATCHES "No such file or directory|file not found"))
        message("FAIL ${target}: \"${header}\" failed, but not for want of the header:\n${output}")
        math(EXPR failures "${failures} + 1")
    else()
        message("ok   ${target}: \"${header}\" ${expect}")
    endif()
endforeach()

foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE sources ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp
                              ${SOURCE}/${folder}/*.c)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.|/)")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name ${SOURCE} ${source})
            message("FAIL ${name}: ${line} gets around the include roots")
            math(EXPR failures "${failures} + 1")
        endforeach()
    endforeach()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} layering checks failed")
endif()
