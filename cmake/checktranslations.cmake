# Checks the translation sources (run by ctest as papanel_translations):
#   - each .ts file is what lupdate makes of the sources now, so no text of the
#     sources is missing from it and none is left over;
#   - every message is translated: none unfinished, none empty.
#
#   cmake -DLUPDATE=... -DTS_FILES=a.ts|b.ts -DSOURCES=dir|dir -DARGS=arg|arg
#         -DWORK=dir -P checktranslations.cmake
foreach(var LUPDATE TS_FILES SOURCES ARGS WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "checktranslations: ${var} not set")
    endif()
    string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()

set(failed FALSE)
file(MAKE_DIRECTORY ${WORK})
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name ${ts} NAME)
    set(copy ${WORK}/${name})
    file(COPY_FILE ${ts} ${copy})
    execute_process(COMMAND ${LUPDATE} ${ARGS} ${SOURCES} -ts ${copy}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "${name}: lupdate failed (${result}): ${errors}")
        set(failed TRUE)
        continue()
    endif()
    file(READ ${ts} committed)
    file(READ ${copy} current)
    if(NOT committed STREQUAL current)
        execute_process(COMMAND diff -u ${ts} ${copy} OUTPUT_VARIABLE difference)
        message(SEND_ERROR "${name} is not up to date with the sources. Run\n"
                           "  cmake --build <build dir> --target papanel_lupdate\n"
                           "and translate the new texts.\n${difference}")
        set(failed TRUE)
    endif()

    string(REGEX MATCHALL "<message>[^<]*<source>[^<]*</source>[^<]*<translation[^>]*type=\"[a-z]+\"[^>]*>"
           open "${committed}")
    string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation>[ \t\r\n]*</translation>"
           empty "${committed}")
    string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation/>" bare "${committed}")
    set(untranslated ${open} ${empty} ${bare})
    if(untranslated)
        string(REPLACE ";" "\n" untranslated "${untranslated}")
        message(SEND_ERROR "${name}: messages without a finished translation:\n${untranslated}")
        set(failed TRUE)
    endif()
    string(REGEX MATCHALL "<message>" messages "${committed}")
    list(LENGTH messages count)
    if(count EQUAL 0)
        message(SEND_ERROR "${name}: no messages")
        set(failed TRUE)
    endif()
    message(STATUS "${name}: ${count} messages, all translated")
endforeach()

if(failed)
    message(FATAL_ERROR "translation sources need work (see above)")
endif()
