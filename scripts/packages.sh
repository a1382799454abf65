# Packages the build needs, and those only the tests need (sourced by run.sh, study.sh,
# package.sh and test.sh).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libhwy-dev libnlopt-cxx-dev qt6-base-dev
                fonts-liberation fonts-wqy-microhei libcli11-dev libqcustomplot-dev
                qt6-svg-dev)
# The icon's PNG sizes are rendered and the user guide's HTML is made at build time.
BUILD_PACKAGES+=(librsvg2-bin cmark)
# The tests and the benchmarks; the window under a real X server; the layering and the
# format checks.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool openbox x11-utils
               python3 clang-format)
# The study's report: validated as HTML5 (tidy), rendered and printed in a real browser
# (chromium), the printed pages counted (pdfinfo).
TEST_PACKAGES+=(tidy chromium poppler-utils)
# The Debian package (package.sh): dpkg-shlibdeps, and file to find the programs among the
# installed files.
PACKAGE_PACKAGES=(dpkg-dev file)
# The tests of the installation and the package: desktop entry, manual pages, a fresh root,
# and what a Debian user would check: lintian, hardening-check (in devscripts), the
# AppStream metainfo (appstreamcli) and bash completion.
PACKAGE_TEST_PACKAGES=(desktop-file-utils man-db debootstrap lintian devscripts appstream
                       bash-completion)
# The window's screenshot for the metainfo and the user guide (packaging/take_screenshot.sh).
SCREENSHOT_PACKAGES=(xvfb xdotool x11-apps netpbm)
