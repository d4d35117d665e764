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
#
# The two architectures differ in the package's name, the machine the import
# library is made for, the symbol prefix of a C function in it and the name
# of gcc's run-time library (DWARF-2 unwinding on i686, SEH on x86_64):
#
#   PAPANEL_WINDOWS_PACKAGE_SUFFIX  win32 | win64
#   PAPANEL_DLLTOOL_MACHINE         i386 | i386:x86-64
#   PAPANEL_PE_FORMAT               pei-i386 | pei-x86-64 (objdump's name)
#   PAPANEL_C_SYMBOL_PREFIX         _ | (none)
#   PAPANEL_GCC_RUNTIME_DLL         libgcc_s_dw2-1.dll | libgcc_s_seh-1.dll
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(PAPANEL_WINDOWS_ARCH x86_64)
    set(PAPANEL_WINDOWS_PACKAGE_SUFFIX win64)
    set(PAPANEL_DLLTOOL_MACHINE i386:x86-64)
    set(PAPANEL_PE_FORMAT pei-x86-64)
    set(PAPANEL_C_SYMBOL_PREFIX "")
    set(PAPANEL_GCC_RUNTIME_DLL libgcc_s_seh-1.dll)
else()
    set(PAPANEL_WINDOWS_ARCH i686)
    set(PAPANEL_WINDOWS_PACKAGE_SUFFIX win32)
    set(PAPANEL_DLLTOOL_MACHINE i386)
    set(PAPANEL_PE_FORMAT pei-i386)
    set(PAPANEL_C_SYMBOL_PREFIX "_")
    set(PAPANEL_GCC_RUNTIME_DLL libgcc_s_dw2-1.dll)
endif()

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

# Every test of the Windows build runs its programs under the Wine of the
# build's architecture (scripts/wine-session.sh reads PAPANEL_WINE_ARCH):
#
#   papanel_windows_test_environment()
#
# Called at the end of each folder that adds tests, for the folder's tests.
function(papanel_windows_test_environment)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT
                     PAPANEL_WINE_ARCH=${PAPANEL_WINDOWS_ARCH})
    endif()
endfunction()
