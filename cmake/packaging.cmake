# `cpack -G DEB` in a build directory makes querno_<version>_<arch>.deb from
# the install rules, with the files in Debian's places (prefix /usr) and the
# Depends line worked out by dpkg-shlibdeps from the programs' real
# shared-library needs.
set(QUERNO_MAINTAINER "Querno developers <querno@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME querno)
set(CPACK_PACKAGE_VENDOR "Querno")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUERNO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sideways printing of wide text on Epson ESC/P dot-matrix printers")
set(CPACK_PACKAGE_DESCRIPTION
    "Querno prints plain text files sideways: every page is turned through 90 degrees and
printed as dot graphics from Querno's own bitmap fonts, so a listing wider than the paper
runs along the length of continuous tractor paper. It has full-screen forms, a font editor,
a virtual printer that draws printouts as PDF or PNG (querno-preview), a font tool
(querno-font), and a CUPS filter with PPDs for 9-pin and 24-pin printers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")

include(CPack)
