# The fields of the Debian package of everything packaging/ installs (cpack -G DEB in a
# build folder; ./package.sh does it all). CPack itself is included last.
set(dc_default_maintainer "Diameter Control developers <diameter-control@users.noreply.github.com>")
# Reserved names (RFC 2606, RFC 6761) never reach anyone; a build folder that still holds
# such a value from an earlier default gets today's.
if(DC_PACKAGE_MAINTAINER MATCHES "[@.](example|test|invalid|localhost)>$|@example\\.(com|net|org)>$")
  message(STATUS "DC_PACKAGE_MAINTAINER names a reserved domain: reset to the default")
  unset(DC_PACKAGE_MAINTAINER CACHE)
endif()
set(DC_PACKAGE_MAINTAINER ${dc_default_maintainer}
    CACHE STRING "Maintainer field of the Debian package and its changelog: Name <address>")
set(DC_PACKAGE_HOMEPAGE "https://github.com/diameter-control/diameter-control"
    CACHE STRING "Homepage field of the Debian package and the homepage of its metainfo")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${dc_package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diameter control study for an extrusion line")
# cpack indents each line by one space: 79 characters here make the 80 that Debian allows.
set(CPACK_PACKAGE_DESCRIPTION [=[
A desktop tool for process engineers who tune the PID diameter control of an
extrusion line making a tube or an insulated core. From the plant parameters
and the controller gains it computes the actuator code at every set point with
the diameter error of whole codes, the diameter characteristic, a closed-loop
simulation at all 4096 set points with the stable range, and the time response
at the operating point, and plots them with zoom and a cursor readout in
English or Chinese. Settings are kept in sys.ini in the working folder; results
are exported as tab-separated text.
.
The batch program diameter_study runs the same computation from scripts:
single runs, comparisons, maps over one or two fields, robustness over plant
deviations and a search of the gains, with CSV files and pictures.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DC_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DC_PACKAGE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link come from dpkg-shlibdeps (libqt6gui6 brings the
# platform and image plugins the window loads); the faces the window asks for by name
# are added: Liberation for the Latin texts, WenQuanYi Micro Hei for the Chinese ones.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
