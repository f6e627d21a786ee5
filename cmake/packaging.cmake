# What an operator installs: the install rules and CPack. The windows preset
# makes VELDAR-<version>-win32.zip, a Linux release build the Debian package
# of its twin. scripts/package runs both.
set(VELDAR_GUIDE ${PROJECT_SOURCE_DIR}/docs/operator-guide.md)
# The same tree gives the same archive: fixed modes (not the umask's), and
# SOURCE_DATE_EPOCH (set by scripts/package) as every file's date.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A package needs only its own targets built, not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_VENDOR "VELDAR")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # VELDAR-<version>-win32.zip: the DLL at the top, where it goes beside the
  # host; what a host developer links against; the sample settings; the guide.
  install(TARGETS VELDAR RUNTIME DESTINATION . ARCHIVE DESTINATION lib)
  install(FILES ${PROJECT_SOURCE_DIR}/src/host/VELDAR.def DESTINATION lib)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/veldar DESTINATION include)
  # The Windows build has no veldar-qorn of its own: the Linux build's sample
  # (the same store, the same bytes) is named here.
  set(VELDAR_SAMPLE_SETTINGS "" CACHE FILEPATH "QORN.ini made by veldar-qorn of a Linux build, for the zip")
  if(VELDAR_SAMPLE_SETTINGS)
    install(FILES ${VELDAR_SAMPLE_SETTINGS} DESTINATION sample)
  else()
    install(CODE [[message(FATAL_ERROR "no sample QORN.ini: configure with -DVELDAR_SAMPLE_SETTINGS=... (scripts/package does)")]])
  endif()
  install(FILES ${VELDAR_GUIDE} DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_in_order.cmake)
  set(CPACK_PACKAGE_FILE_NAME VELDAR-${PROJECT_VERSION}-win32)
else()
  # The module beside the host, as veldar-host looks for it, in the package's
  # own folder; the commands in /usr/bin link there.
  set(private lib/veldar)
  install(TARGETS VELDAR veldar-host veldar-qorn veldar-route
          LIBRARY DESTINATION ${private} RUNTIME DESTINATION ${private})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-links)
  foreach(program veldar-host veldar-qorn veldar-route)
    file(CREATE_LINK ../${private}/${program} ${CMAKE_BINARY_DIR}/package-links/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/package-links/${program} DESTINATION bin)
  endforeach()
  install(FILES ${VELDAR_GUIDE} DESTINATION share/doc/veldar)
  install(FILES ${VELDAR_SAMPLE_SETTINGS_BUILT} DESTINATION share/doc/veldar/examples)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME veldar)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELDAR developers <veldar@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VELDAR SMS channel module (Linux twin) with its reference host")
  set(CPACK_PACKAGE_DESCRIPTION "libVELDAR.so, the channel module, beside veldar-host, the host service\nthat loads it; veldar-qorn edits the pipes of QORN.ini, veldar-route is a\ndry run of the uplink router.")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
