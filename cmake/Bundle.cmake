# The framework bundle in the build tree (KORVANTA_RESOURCES_DIR): a copy of every file of
# resources/ and the pictures korvanta-imagegen draws. The sources are never written to.
set(KORVANTA_BUNDLE_SOURCE "${PROJECT_SOURCE_DIR}/resources")
file(GLOB_RECURSE KORVANTA_BUNDLE_FILES CONFIGURE_DEPENDS RELATIVE ${KORVANTA_BUNDLE_SOURCE}
     ${KORVANTA_BUNDLE_SOURCE}/*)
foreach(file ${KORVANTA_BUNDLE_FILES})
  # configure_file makes CMake run again when a file changes, so the copy is never stale.
  configure_file(${KORVANTA_BUNDLE_SOURCE}/${file} ${KORVANTA_RESOURCES_DIR}/${file} COPYONLY)
endforeach()

# The bundle's version, from the one the project takes from the public header.
file(CONFIGURE OUTPUT ${KORVANTA_RESOURCES_DIR}/Info.json
     CONTENT "{\n    \"CFBundleShortVersionString\": \"${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}\"\n}\n")

set(KORVANTA_IMAGES_DIR "${KORVANTA_RESOURCES_DIR}/Images")
set(KORVANTA_IMAGES_STAMP "${CMAKE_CURRENT_BINARY_DIR}/images.stamp")
# The font libraries keep process-wide caches (not leaks) and synchronise in ways ThreadSanitizer
# cannot see; their suppressions apply when the program is built with a sanitizer.
set(KORVANTA_IMAGEGEN_ENV
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/tsan.supp:halt_on_error=1")
add_custom_command(
  OUTPUT ${KORVANTA_IMAGES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env ${KORVANTA_IMAGEGEN_ENV} $<TARGET_FILE:korvanta-imagegen> ${KORVANTA_IMAGES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KORVANTA_IMAGES_STAMP}
  DEPENDS korvanta-imagegen
  COMMENT "Drawing the framework's pictures into ${KORVANTA_IMAGES_DIR}"
  VERBATIM)
add_custom_target(korvanta_images ALL DEPENDS ${KORVANTA_IMAGES_STAMP})
# Whatever links the framework finds its pictures in place.
add_dependencies(korvanta korvanta_images)
