# The project's version (project(... VERSION ...)) for the programs: a generated header
# with the constant Project_Version, reached by linking dc_project_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_version.h.in
               ${CMAKE_BINARY_DIR}/generated/project_version.h @ONLY)
add_library(dc_project_version INTERFACE)
target_include_directories(dc_project_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
