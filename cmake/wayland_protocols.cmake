# Client code for Wayland protocols from their XML: the wlroots protocols
# kept in protocols/ and the system's wayland-protocols (xdg-activation for
# the program, xdg-shell for the tests).
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT EXISTS ${WAYLAND_PROTOCOLS_DIR}/staging/xdg-activation/xdg-activation-v1.xml)
  message(FATAL_ERROR "xdg-activation-v1.xml not found: install wayland-protocols")
endif()

# Adds the client header and glue code of protocol `xml` to `target`; the
# header, <name>-client-protocol.h, is found on the target's include path.
function(halcyrix_add_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(code ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name})
  add_custom_command(
    OUTPUT ${code}-client-protocol.h ${code}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/protocols
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${code}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}-protocol.c
    DEPENDS ${xml})
  target_sources(${target} PRIVATE ${code}-protocol.c ${code}-client-protocol.h)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/protocols)
endfunction()
