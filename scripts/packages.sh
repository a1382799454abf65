# Packages the build needs, and those only the tests need (sourced by run.sh and test.sh).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                libhwy-dev libnlopt-cxx-dev qt6-base-dev fonts-liberation fonts-wqy-microhei)
TEST_PACKAGES=(xvfb xdotool openbox x11-utils)
