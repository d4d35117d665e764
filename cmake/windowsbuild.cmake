# What the Windows build sets up before its folders: the names the version
# resource and the package give the product (cmake/windowspackage.cmake, and
# the test that reads the resource back), and stripped binaries with their
# debug information beside them:
#
#   papanel_split_debug(<target>)
#
# After each link, the target's debug information goes to <file>.debug beside
# it and the file is stripped, with a debug link to that file (gdb finds the
# debug information there). Called in the target's own folder.
set(PAPANEL_COMPANY "papanel developers")
set(PAPANEL_PRODUCT "papanel")
set(PAPANEL_FILE_DESCRIPTION "Railway public-address broadcast control panel plug-in")

function(papanel_split_debug target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
                $<TARGET_FILE_NAME:${target}>.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-unneeded
                --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
                $<TARGET_FILE_NAME:${target}>
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        COMMENT "Splitting the debug information of $<TARGET_FILE_NAME:${target}>"
        VERBATIM)
endfunction()
