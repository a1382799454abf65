# Packages the build needs, and those only the tests need (sourced by run.sh and test.sh).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                libhwy-dev qt6-base-dev fonts-liberation fonts-wqy-microhei
                libcli11-dev libqcustomplot-dev)
TEST_PACKAGES=(xvfb xdotool openbox x11-utils)
