# Installation: the library (Korvanta::checkout), the public headers, the framework bundle under
# share/, a CMake package (find_package(KorvantaCheckout CONFIG)) and a pkg-config file
# (korvanta-checkout); beside them the customer's driver for hosts' tests (Korvanta::driver,
# korvanta/Driver/KorvantaDriver.h and KorvantaTestGateway.h, pkg-config korvanta-driver) and the
# test gateway (tools/gateway) with its reference. The package and the pkg-config file are
# relocatable, and so is a shared library, which finds its resources, and the driver the gateway
# program, from its own folder; a program that links the static library finds them in the prefix
# configured (CMAKE_INSTALL_PREFIX), unless it lives in its bin/.
include(CMakePackageConfigHelpers)

# Whatever links the library finds its pictures drawn.
add_dependencies(korvanta_framework korvanta_images)

if(KORVANTA_INSTALL)
  set(KORVANTA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KorvantaCheckout)
  install(TARGETS korvanta_framework korvanta_driver EXPORT KorvantaCheckoutTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The public headers: Public/*.h, and nothing of Public/Internal.
  file(GLOB KORVANTA_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/korvanta/Public/*.h)
  install(FILES ${KORVANTA_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvanta/Public)
  # The driver's headers; its automation seam stays inside.
  install(FILES ${PROJECT_SOURCE_DIR}/src/korvanta/Driver/KorvantaDriver.h
    ${PROJECT_SOURCE_DIR}/src/korvanta/Driver/KorvantaTestGateway.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvanta/Driver)
  install(DIRECTORY ${KORVANTA_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvanta-checkout/resources)
  if(NOT BUILD_SHARED_LIBS)
    # `cmake --install --prefix DIR` elsewhere: its programs would look for the resources, and the
    # test gateway's helper for the gateway program, where they are not.
    install(CODE "
      if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
        message(WARNING \"The static library installed in \${CMAKE_INSTALL_PREFIX} looks for its resources in ${KORVANTA_INSTALLED_RESOURCES}, under the prefix it was configured with: a program that links it outside \${CMAKE_INSTALL_PREFIX}/bin shows text keys, and its KorvantaTestGateway runs ${CMAKE_INSTALL_FULL_BINDIR}/korvanta-gateway. Configure with -DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX}, or name the folder with korvanta::setResourcesFolder() and the program with KorvantaTestGateway's second argument, which then finds the scenarios installed with it.\")
      endif()")
  endif()
  # The library carries libcurl's and Duktape's code, whose licences ask for their notices to go with it.
  install(FILES ${KORVANTA_CURL_DIR}/COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME curl-COPYING)
  if(EXISTS /usr/share/doc/duktape-dev/copyright)
    install(FILES /usr/share/doc/duktape-dev/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME duktape-copyright)
  endif()

  install(EXPORT KorvantaCheckoutTargets NAMESPACE Korvanta:: DESTINATION ${KORVANTA_PACKAGE_DIR})
  # A tree configured without BUILD_SHARED_LIBS builds the static library: the config must then
  # find its dependencies, so the flag is written as ON or OFF, never empty.
  if(BUILD_SHARED_LIBS)
    set(KORVANTA_PACKAGE_SHARED ON)
  else()
    set(KORVANTA_PACKAGE_SHARED OFF)
  endif()
  # Opened with dlopen when first needed, so no link names them: a packager must ship them beside the
  # library (the config's first comment lists them, and scripts/check-package looks for each).
  set(KORVANTA_RUNTIME_LIBRARIES "${KORVANTA_ICU_UC_LIBRARY} ${KORVANTA_ICU_I18N_LIBRARY} ${KORVANTA_TESSERACT_LIBRARY} ${KORVANTA_RLOTTIE_LIBRARY}")
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KorvantaCheckoutConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/KorvantaCheckoutConfig.cmake INSTALL_DESTINATION ${KORVANTA_PACKAGE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/KorvantaCheckoutConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/package/KorvantaCheckoutConfig.cmake
    ${PROJECT_BINARY_DIR}/package/KorvantaCheckoutConfigVersion.cmake DESTINATION ${KORVANTA_PACKAGE_DIR})

  file(RELATIVE_PATH KORVANTA_PC_TO_PREFIX "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" KORVANTA_PC_TO_PREFIX "${KORVANTA_PC_TO_PREFIX}")
  # The system libraries the framework uses: a static library brings them to every host's link (a
  # plain `pkg-config --libs` names them), a shared one links them itself. ICU is not among
  # them: the framework opens its libraries when first needed.
  set(KORVANTA_PC_DEPENDENCIES "openssl libidn2 cairo pangocairo pango fontconfig stb gumbo")
  if(BUILD_SHARED_LIBS)
    set(KORVANTA_PC_REQUIRES "")
    set(KORVANTA_PC_REQUIRES_PRIVATE " ${KORVANTA_PC_DEPENDENCIES}")
    set(KORVANTA_PC_LIBS "")
  else()
    set(KORVANTA_PC_REQUIRES " ${KORVANTA_PC_DEPENDENCIES}")
    set(KORVANTA_PC_REQUIRES_PRIVATE "")
    set(KORVANTA_PC_LIBS " -ldl -lm -pthread")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/korvanta-checkout.pc.in
    ${PROJECT_BINARY_DIR}/package/korvanta-checkout.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/korvanta-checkout.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/korvanta-driver.pc.in ${PROJECT_BINARY_DIR}/package/korvanta-driver.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/korvanta-driver.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
