# JSON for Modern C++ (nlohmann/json, header-only), from Debian's
# nlohmann-json3-dev, as the target nlohmann_json::nlohmann_json.
#
# A native build finds it with its own CMake package. A Windows build finds
# the same headers: the package is a Debian one, so dpkg names its files; the
# headers are seen through an include root of their own in the build tree, as
# /usr/include itself holds the system's C headers, which must not come
# before the cross compiler's.
if(TARGET nlohmann_json::nlohmann_json)
    return()
endif()

if(NOT WIN32)
    find_package(nlohmann_json 3.2 REQUIRED)
    return()
endif()

execute_process(COMMAND dpkg-query -L nlohmann-json3-dev
                OUTPUT_VARIABLE _json_files RESULT_VARIABLE _json_failed ERROR_QUIET)
string(REGEX MATCH "[^\n]*/nlohmann/json\\.hpp" _json_header "${_json_files}")
if(_json_failed OR NOT EXISTS "${_json_header}")
    message(FATAL_ERROR "nlohmann/json.hpp not found: install Debian's nlohmann-json3-dev "
                        "(scripts/install-deps.sh)")
endif()
get_filename_component(_json_dir "${_json_header}" DIRECTORY)
set(_json_root ${PROJECT_BINARY_DIR}/staged/nlohmann_json)
file(MAKE_DIRECTORY ${_json_root})
file(CREATE_LINK ${_json_dir} ${_json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_json_root})
message(STATUS "nlohmann/json for the Windows build: ${_json_dir}")
