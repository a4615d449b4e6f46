# The Debian package: `cpack -G DEB` in a build directory packs whatever
# `cmake --install` puts in place (the programs, their manual pages and the
# developer files), under /usr. The dependencies come from dpkg-shlibdeps
# (Debian package dpkg-dev), which reads the libraries the packed files need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dictionary-indexes)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DIX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lookup indexes for a GB2312 Chinese-English dictionary")
set(CPACK_PACKAGE_DESCRIPTION
  "WORDIX and HANZIX read a GB2312 Chinese-English dictionary once and write\n\
compact binary indexes of its English keywords and its hanzi, which a reader\n\
program finds entries through by seeking. LOOKIX looks words up through the\n\
indexes and checks them; DICCONV converts a CC-CEDICT-style UTF-8 dictionary\n\
into the GB2312 form the builders read. libdixread, with its header,\n\
pkg-config file and CMake package, lets other programs look words up\n\
through the indexes.")
# Staged with DESTDIR under the prefix /usr itself, so that what the install
# writes (dixread.pc) names /usr and not the staging directory.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shared library in the package gets a shlibs file, so that packages built
# against it depend on this one (and scripts that run ldconfig).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
