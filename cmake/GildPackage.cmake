# The gild CMake package: `find_package(gild 0.1)` gives gild::gild,
# gild::support, gild_discover_tests and gild_relative_source_paths, from an installed prefix
# or from this build tree.
include(CMakePackageConfigHelpers)

set(GILD_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gild)
set(gild_package_modules
  ${PROJECT_SOURCE_DIR}/cmake/GildDiscoverTests.cmake
  ${PROJECT_SOURCE_DIR}/cmake/GildAddTests.cmake
  ${PROJECT_SOURCE_DIR}/cmake/GildCheckCaseMacros.cmake
  ${PROJECT_SOURCE_DIR}/cmake/GildSourcePaths.cmake)

# pkg-config modules beside the CMake package: gild, and gild-support, which
# requires it, as the CMake package has gild::gild and gild::support. Their
# prefix is found from the file's own place, so that an install moved or made
# with `cmake --install --prefix` elsewhere still reads right.
function(gild_write_pkg_config_files directory)
  set(pc_directory ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  if(IS_ABSOLUTE "${pc_directory}")
    set(GILD_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    string(REGEX REPLACE "[^/]+" ".." up "${pc_directory}")
    set(GILD_PC_PREFIX "\${pcfiledir}/${up}")
  endif()
  foreach(kind IN ITEMS INCLUDEDIR LIBDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(GILD_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
      set(GILD_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()
  # A shared libgild names terminfo and libdl itself; a static one leaves them
  # to the suite's link line, where plain `pkg-config --libs` must put them
  # too (Requires.private reaches the link line only with --static).
  get_target_property(type gild TYPE)
  set(GILD_PC_PRIVATE_LIBS "")
  if(type STREQUAL "STATIC_LIBRARY")
    foreach(library IN LISTS gild_tinfo_LIBRARIES CMAKE_DL_LIBS)
      string(APPEND GILD_PC_PRIVATE_LIBS " -l${library}")
    endforeach()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/gild.pc.in ${directory}/gild.pc @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/gild-support.pc.in ${directory}/gild-support.pc @ONLY)
endfunction()

# While gild is 0.x, a minor version may break what the one before offered.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gildConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)

# The build tree is a package too: its config reads the modules from the
# source tree.
set(GILD_MODULE_DIR ${PROJECT_SOURCE_DIR}/cmake)
configure_file(${PROJECT_SOURCE_DIR}/cmake/gildConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gildConfig.cmake @ONLY)
export(TARGETS gild gild_support NAMESPACE gild:: FILE ${PROJECT_BINARY_DIR}/gildTargets.cmake)

if(GILD_INSTALL)
  install(TARGETS gild gild_support EXPORT gildTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/runner/include/gild
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.hpp")
  install(FILES ${PROJECT_BINARY_DIR}/generated/include/gild/version.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gild)
  install(EXPORT gildTargets NAMESPACE gild:: DESTINATION ${GILD_PACKAGE_DIR})
  gild_write_pkg_config_files(${PROJECT_BINARY_DIR}/install/pkgconfig)
  install(FILES
      ${PROJECT_BINARY_DIR}/install/pkgconfig/gild.pc
      ${PROJECT_BINARY_DIR}/install/pkgconfig/gild-support.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  # The licence travels with what a package holds.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(GILD_MODULE_DIR "\${CMAKE_CURRENT_LIST_DIR}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/gildConfig.cmake.in
    ${PROJECT_BINARY_DIR}/install/gildConfig.cmake @ONLY)
  install(FILES
      ${PROJECT_BINARY_DIR}/install/gildConfig.cmake
      ${PROJECT_BINARY_DIR}/gildConfigVersion.cmake
      ${gild_package_modules}
    DESTINATION ${GILD_PACKAGE_DIR})
endif()
