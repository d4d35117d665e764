# What a Windows developer looks for in a third-party DLL, and the package
# that carries it:
#
#   - a version resource in papanel.dll (cmake/windows/papanel.rc.in);
#   - papanel.def, the exports as the linker wrote them, and papanel.lib, an
#     import library made from it by the toolchain's dlltool, which
#     Microsoft's linker takes, beside mingw's own libpapanel.dll.a;
#   - `cmake --install` and `cpack -G ZIP` (papanel-<version>-win32.zip, or
#     papanel-<version>-win64.zip from the x86_64 build):
#
#       bin/       papanel.dll, the toolkit, the run-time libraries,
#                  platforms/, styles/, and the reference host pa-host-win32.exe
#       include/papanel/hostinterface.h
#       lib/       papanel.lib, libpapanel.dll.a, papanel.def
#       licences/  the licence notes of every part (README.txt says which)
#       README.txt for Windows integrators
#
#     The files are the stripped ones of the run-time tree; the .debug files
#     stay in the build directory.

# The version resource.
enable_language(RC)
set(PAPANEL_RC_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
configure_file(cmake/windows/papanel.rc.in ${PROJECT_BINARY_DIR}/windows/papanel.rc @ONLY)
target_sources(papanel PRIVATE ${PROJECT_BINARY_DIR}/windows/papanel.rc)

# The .def as the linker writes it, and the import library for Microsoft's
# linker from it.
set(PAPANEL_DEF ${PAPANEL_RUNTIME_DIR}/papanel.def)
set(PAPANEL_MSVC_IMPORT_LIB ${PAPANEL_RUNTIME_DIR}/papanel.lib)
target_link_options(papanel PRIVATE -Wl,--output-def,${PAPANEL_DEF})
add_custom_command(TARGET papanel POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --machine ${PAPANEL_DLLTOOL_MACHINE} --input-def papanel.def --dllname papanel.dll
            --output-lib papanel.lib
    BYPRODUCTS ${PAPANEL_DEF} ${PAPANEL_MSVC_IMPORT_LIB}
    WORKING_DIRECTORY ${PAPANEL_RUNTIME_DIR}
    COMMENT "Making papanel.lib from papanel.def"
    VERBATIM)

# The licence notes: the project's own, and the Debian packages' copyright
# files of what the binaries contain.
set(PAPANEL_LICENCE_DIR ${PROJECT_BINARY_DIR}/windows/licences)
file(MAKE_DIRECTORY ${PAPANEL_LICENCE_DIR})
configure_file(cmake/copyright ${PAPANEL_LICENCE_DIR}/papanel.txt COPYONLY)
foreach(note qt:libqt5core5a gcc-runtime:gcc-mingw-w64-base mingw-w64:mingw-w64-common
             nlohmann-json:nlohmann-json3-dev glibc-locales:locales)
    string(REPLACE ":" ";" note "${note}")
    list(GET note 0 name)
    list(GET note 1 package)
    set(file /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "${file} is missing: the licence note of the package ${package}")
    endif()
    configure_file(${file} ${PAPANEL_LICENCE_DIR}/${name}.txt COPYONLY)
endforeach()
configure_file(cmake/windows/licences.txt.in ${PAPANEL_LICENCE_DIR}/README.txt @ONLY)
if(PAPANEL_WINDOWS_ARCH STREQUAL "x86_64")
    set(PAPANEL_WINDOWS_BITS "64-bit")
    set(PAPANEL_WINDOWS_SLOTS_NOTE "A 64-bit host hands each pointer through
RegisterHostPointer and puts the handle it returns into the slot
(stations.startCommand.handle = RegisterHostPointer((const void *)myStart);),
and gives it back with UnregisterHostPointer after CloseDialog.")
else()
    set(PAPANEL_WINDOWS_BITS "32-bit")
    set(PAPANEL_WINDOWS_SLOTS_NOTE "A 32-bit host puts its pointers into the blocks' slots itself
(stations.startCommand.command = myStart;), or hands them through
RegisterHostPointer as a 64-bit host must.")
endif()
configure_file(cmake/windows/README.txt.in ${PROJECT_BINARY_DIR}/windows/README.txt @ONLY)

install(TARGETS papanel RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES ${PAPANEL_MSVC_IMPORT_LIB} ${PAPANEL_DEF} DESTINATION lib)
install(FILES include/papanel/hostinterface.h DESTINATION include/papanel)
install(FILES ${PAPANEL_COMPILER_RUNTIME} DESTINATION bin)
foreach(lib ${PAPANEL_QT_LIBRARIES})
    install(FILES $<TARGET_FILE:${lib}> DESTINATION bin)
endforeach()
foreach(plugin ${PAPANEL_QT_PLUGINS})
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION bin/platforms)
endforeach()
foreach(plugin ${PAPANEL_QT_STYLE_PLUGINS})
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION bin/styles)
endforeach()
install(DIRECTORY ${PAPANEL_LICENCE_DIR}/ DESTINATION licences)
install(FILES ${PROJECT_BINARY_DIR}/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME papanel)
set(CPACK_PACKAGE_VENDOR ${PAPANEL_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PAPANEL_FILE_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME papanel-${PROJECT_VERSION}-${PAPANEL_WINDOWS_PACKAGE_SUFFIX})
set(CPACK_STRIP_FILES OFF)
include(CPack)
