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
  install(TARGETS gild gild_support EXPORT gildTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/runner/include/gild
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.hpp")
  install(FILES ${PROJECT_BINARY_DIR}/generated/include/gild/version.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gild)
  install(EXPORT gildTargets NAMESPACE gild:: DESTINATION ${GILD_PACKAGE_DIR})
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
