# libcurl as the framework links it, built by scripts/build-curl from Debian's source of the system's
# libcurl4: HTTP and HTTPS over OpenSSL alone, every name prefixed with korvanta_ (src/kit/Curl.h maps
# the API's names), as one relocatable object. It goes into the framework's library like one of its
# own parts, so no process of a host maps the protocols and libraries Debian's shared libcurl brings.
#
# A tree may be configured before libcurl is built: the build then runs scripts/build-curl (which
# waits for one already running, as scripts/test starts it beside the first tree), and only the
# sources that include curl's headers, and the links, wait for it.
#
# Defines the imported object library korvanta_curl, the target korvanta_curl_built and
# KORVANTA_CURL_NAMES (the header the files that include curl's headers depend on).
set(KORVANTA_CURL_DIR "${PROJECT_SOURCE_DIR}/.deps/curl" CACHE PATH "The libcurl scripts/build-curl built")
set(KORVANTA_CURL_OBJECT ${KORVANTA_CURL_DIR}/lib/korvanta_curl.o)
set(KORVANTA_CURL_NAMES ${KORVANTA_CURL_DIR}/include/korvanta_curl_names.h)
add_custom_command(OUTPUT ${KORVANTA_CURL_OBJECT} ${KORVANTA_CURL_NAMES}
  COMMAND ${CMAKE_COMMAND} -E env KORVANTA_CURL_DIR=${KORVANTA_CURL_DIR} bash ${PROJECT_SOURCE_DIR}/scripts/build-curl
  COMMENT "Building libcurl (scripts/build-curl)"
  VERBATIM)
add_custom_target(korvanta_curl_built DEPENDS ${KORVANTA_CURL_OBJECT} ${KORVANTA_CURL_NAMES})
set_source_files_properties(${KORVANTA_CURL_OBJECT} ${KORVANTA_CURL_NAMES} PROPERTIES GENERATED ON)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET GLOBAL libidn2)
add_library(korvanta_curl OBJECT IMPORTED GLOBAL)
set_target_properties(korvanta_curl PROPERTIES
  IMPORTED_OBJECTS ${KORVANTA_CURL_OBJECT}
  INTERFACE_INCLUDE_DIRECTORIES ${KORVANTA_CURL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;OpenSSL::Crypto;PkgConfig::IDN2;Threads::Threads")
# The include folder must exist when a target naming it is generated.
file(MAKE_DIRECTORY ${KORVANTA_CURL_DIR}/include)

# Called by the folders whose sources include curl's headers, once their targets exist.
function(korvanta_sources_include_curl directory)
  foreach(source ${ARGN})
    set_source_files_properties(${source} DIRECTORY ${directory} PROPERTIES OBJECT_DEPENDS ${KORVANTA_CURL_NAMES})
  endforeach()
endfunction()
