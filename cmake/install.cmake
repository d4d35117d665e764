# What `cmake --install` puts where (GNU directory layout):
#
#   <libdir>/libpapanel.so.1.0.0, libpapanel.so.1, libpapanel.so
#   <includedir>/papanel/hostinterface.h
#   <bindir>/pa-host                                  (host/CMakeLists.txt)
#   <libdir>/cmake/papanel/                           find_package(papanel CONFIG)
#   <libdir>/pkgconfig/papanel.pc                     pkg-config papanel
#   <docdir>/copyright
#
# and the Debian package that `cpack -G DEB` builds from the same rules.
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for a package (the library
# directory is then the multiarch one, lib/<triplet>).

include(CMakePackageConfigHelpers)

set(PAPANEL_SUMMARY "railway public-address broadcast control panel plug-in (Qt 5)")

set(PAPANEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/papanel)

install(TARGETS papanel papanel_headers
    EXPORT papanelTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/papanel/hostinterface.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/papanel)

install(EXPORT papanelTargets
    NAMESPACE papanel::
    FILE papanel-targets.cmake
    DESTINATION ${PAPANEL_CMAKE_DIR})

# The configuration file names the library by its SONAME file, which only the
# generator knows: it is configured first, then generated.
configure_package_config_file(cmake/papanel-config.cmake.in
    ${PROJECT_BINARY_DIR}/package/papanel-config.cmake.in
    INSTALL_DESTINATION ${PAPANEL_CMAKE_DIR}
    PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/papanel-config.cmake
              INPUT ${PROJECT_BINARY_DIR}/package/papanel-config.cmake.in)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/papanel-config-version.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/papanel-config.cmake
              ${PROJECT_BINARY_DIR}/package/papanel-config-version.cmake
        DESTINATION ${PAPANEL_CMAKE_DIR})

configure_file(cmake/papanel.pc.in ${PROJECT_BINARY_DIR}/package/papanel.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/papanel.pc
              INPUT ${PROJECT_BINARY_DIR}/package/papanel.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/package/papanel.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: one package with the library, its header and packages
# for developers, and pa-host. Its Depends line comes from the shared
# libraries the binaries link (dpkg-shlibdeps); its shlibs file lets packages
# built against it depend on it in turn.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME papanel)
set(CPACK_PACKAGE_VENDOR "papanel maintainers")
set(CPACK_PACKAGE_CONTACT "papanel maintainers <maintainers@users.noreply.c-seed-c20bcc1b.example>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PAPANEL_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION
    "papanel is a user-interface plug-in for railway station public-address
systems. A host supervisory application loads libpapanel.so and places a
broadcast control panel inside one of its windows; every operator action
becomes a call of a host function with a fixed-layout binary record.

The package holds the library, its C header, CMake and pkg-config files
for hosts that build against it, and pa-host, a reference host that shows
the panel in an X11 window and prints every host function call as JSON.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
include(CPack)
