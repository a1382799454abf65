#!/usr/bin/env bash
# Builds and runs every test: once optimised (with the layering check, the installation and the
# package); once with AddressSanitizer and UndefinedBehaviorSanitizer without the window
# program, whose logic lives in the libraries; then the model's tests, whose computation runs on several
# threads, once more with ThreadSanitizer. Warnings are errors here. The format check runs
# first and does not stop the run; at the end each phase's wall time is printed.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
bash scripts/ensure_packages.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Installation and the Debian package (tests/install, run with the optimised build).
bash scripts/ensure_packages.sh "${PACKAGE_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}"

# nproc counts the processors this process may run on, so taskset limits the jobs too.
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

phase_names=()
phase_seconds=()
failed_checks=()
started=$SECONDS
print_times() {
    local status=$?
    echo
    echo "Phase times (wall):"
    local i
    for i in "${!phase_names[@]}"; do
        printf '  %-28s %4d min %02d s\n' "${phase_names[$i]}" $((phase_seconds[i] / 60)) $((phase_seconds[i] % 60))
    done
    local total=$((SECONDS - started))
    printf '  %-28s %4d min %02d s\n' "total" $((total / 60)) $((total % 60))
    if [ ${#failed_checks[@]} -gt 0 ]; then
        echo "failed: ${failed_checks[*]}" >&2
        [ "$status" -eq 0 ] && status=1
    fi
    exit "$status"
}
trap print_times EXIT

# Runs a phase and records its wall time; a failing phase ends the run.
phase() {
    local name=$1
    shift
    local begin=$SECONDS status=0
    echo "== $name"
    "$@" || status=$?
    phase_names+=("$name")
    phase_seconds+=($((SECONDS - begin)))
    [ "$status" -eq 0 ] || { echo "failed: $name" >&2; exit "$status"; }
}

# The same for a check whose failure is reported at the end but lets the tests run.
check() {
    local name=$1
    shift
    local begin=$SECONDS
    echo "== $name"
    "$@" || failed_checks+=("$name")
    phase_names+=("$name")
    phase_seconds+=($((SECONDS - begin)))
}

check "format" bash scripts/check_format.sh

# Configures and builds one build folder: build FOLDER CMAKE_OPTIONS...
build() {
    cmake -S . -B "$1" -G Ninja -DDC_WERROR=ON "${@:2}" >/dev/null && cmake --build "$1" -j "$jobs"
}
run_tests() { ctest --test-dir "$1" --output-on-failure -j "$jobs"; }

phase "release: build" build build/release -DCMAKE_BUILD_TYPE=Release
phase "release: tests" run_tests build/release

# Leak detection stays off: the toolkit's own start-up allocations would drown the report.
# The window program (its widgets and the tests that drive them) runs in the optimised build
# only: its logic is in the libraries, whose tests run here, and the study program, which
# loads settings by the window's rules, runs here with them.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "address/ub sanitizer: build" build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DDC_SANITIZE=ON \
    -DDC_BUILD_WINDOW_PROGRAM=OFF -DDC_BUILD_BENCH=OFF
phase "address/ub sanitizer: tests" run_tests build/sanitize

# The plain C++ parts alone: the model's helper threads must not race, in this or any later change.
export TSAN_OPTIONS=halt_on_error=1
phase "thread sanitizer: build" build build/tsan -DCMAKE_BUILD_TYPE=Debug -DDC_SANITIZE_THREAD=ON \
    -DDC_BUILD_WINDOW=OFF -DDC_BUILD_BENCH=OFF
phase "thread sanitizer: tests" run_tests build/tsan
