# The Windows build's run-time tree: everything papanel.dll needs at run time
# goes beside it in the build directory, in the layout a host installs it in:
#
#   papanel.dll, Qt5Core.dll, Qt5Gui.dll, Qt5Widgets.dll,
#   libstdc++-6.dll, libgcc_s_dw2-1.dll (i686) or libgcc_s_seh-1.dll (x86_64),
#   libwinpthread-1.dll
#   platforms/qwindows.dll               (looked up beside the host's .exe)
#   styles/qwindowsvistastyle.dll        (the native style, when it was built)
#
# The host's executable goes into the same directory (host/win32), so the
# toolkit finds its plug-ins under the executable's directory.
#
# papanel.dll, the host and the compiler's run-time libraries are stripped;
# their debug information stays beside them as <file>.debug, which the file
# names in its debug link (gdb finds it there), and which is no part of the
# package (cmake/windowspackage.cmake). The toolkit is built stripped.

set(PAPANEL_RUNTIME_DIR ${PROJECT_BINARY_DIR})
set_target_properties(papanel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PAPANEL_RUNTIME_DIR})

papanel_split_debug(papanel)

# The compiler's own run-time libraries, from the compiler itself, stripped
# into the run-time tree the same way.
set(PAPANEL_COMPILER_RUNTIME "")
foreach(dll libstdc++-6.dll ${PAPANEL_GCC_RUNTIME_DLL} libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler's run-time library ${dll} is not found")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND PAPANEL_COMPILER_RUNTIME ${PAPANEL_RUNTIME_DIR}/${dll})
    add_custom_command(OUTPUT ${PAPANEL_RUNTIME_DIR}/${dll} ${PAPANEL_RUNTIME_DIR}/${dll}.debug
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${path} ${dll}.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --add-gnu-debuglink=${dll}.debug ${path} ${dll}
        DEPENDS ${path}
        WORKING_DIRECTORY ${PAPANEL_RUNTIME_DIR}
        COMMENT "Stripping ${dll} into the run-time tree"
        VERBATIM)
endforeach()

set(PAPANEL_QT_LIBRARIES Qt5::Core Qt5::Gui Qt5::Widgets)
set(PAPANEL_QT_PLUGINS Qt5::QWindowsIntegrationPlugin)
set(PAPANEL_QT_STYLE_PLUGINS "")
if(TARGET Qt5::QWindowsVistaStylePlugin)
    list(APPEND PAPANEL_QT_STYLE_PLUGINS Qt5::QWindowsVistaStylePlugin)
endif()

set(deploy_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PAPANEL_RUNTIME_DIR}/platforms)
foreach(lib ${PAPANEL_QT_LIBRARIES})
    list(APPEND deploy_commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${lib}> ${PAPANEL_RUNTIME_DIR})
endforeach()
foreach(plugin ${PAPANEL_QT_PLUGINS})
    list(APPEND deploy_commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
                ${PAPANEL_RUNTIME_DIR}/platforms)
endforeach()
if(PAPANEL_QT_STYLE_PLUGINS)
    list(APPEND deploy_commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PAPANEL_RUNTIME_DIR}/styles)
    foreach(plugin ${PAPANEL_QT_STYLE_PLUGINS})
        list(APPEND deploy_commands
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
                    ${PAPANEL_RUNTIME_DIR}/styles)
    endforeach()
endif()
add_custom_target(papanel_deploy ALL ${deploy_commands}
    DEPENDS ${PAPANEL_COMPILER_RUNTIME}
    COMMENT "Copying the toolkit and the run-time libraries beside papanel.dll"
    VERBATIM)
add_dependencies(papanel_deploy papanel)
