# libcurl as the framework links it, built by scripts/build-curl from Debian's source of the system's
# libcurl4: HTTP and HTTPS over OpenSSL alone, every name prefixed with korvanta_ (src/kit/Curl.h maps
# the API's names), as one relocatable object. It goes into the framework's library like one of its
# own parts, so no process of a host maps the protocols and libraries Debian's shared libcurl brings.
#
# Defines the imported object library korvanta_curl.
set(KORVANTA_CURL_DIR "${PROJECT_SOURCE_DIR}/.deps/curl" CACHE PATH "The libcurl scripts/build-curl built")
if(NOT EXISTS ${KORVANTA_CURL_DIR}/lib/korvanta_curl.o OR NOT EXISTS ${KORVANTA_CURL_DIR}/include/korvanta_curl_names.h)
  message(FATAL_ERROR "libcurl is not built in ${KORVANTA_CURL_DIR}: run scripts/install-deps")
endif()
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET GLOBAL libidn2)
add_library(korvanta_curl OBJECT IMPORTED GLOBAL)
set_target_properties(korvanta_curl PROPERTIES
  IMPORTED_OBJECTS ${KORVANTA_CURL_DIR}/lib/korvanta_curl.o
  INTERFACE_INCLUDE_DIRECTORIES ${KORVANTA_CURL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;OpenSSL::Crypto;PkgConfig::IDN2;Threads::Threads")
# A rebuilt libcurl relinks what uses it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANTA_CURL_DIR}/lib/korvanta_curl.o)
