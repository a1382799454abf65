#!/usr/bin/env bash
# The layering check against faults planted in a temporary copy of the sources (never in the
# tree): each must make the check fail with a message that names the file and the edge; the
# unchanged copy must pass, so that a failure comes from the planted fault alone.
# Usage: planted_faults_test.sh PYTHON SOURCE_DIR QT_INCLUDE_DIR
set -euo pipefail
python=$1
source_dir=$2
qt_include=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/support/shell_helpers.sh"

copy="$work/tree"
fresh_copy() {
    rm -rf "$copy"
    mkdir -p "$copy/scripts"
    cp -r "$source_dir/src" "$source_dir/cmake" "$source_dir/tests" "$source_dir/CONTRIBUTING.md" "$copy/"
    cp "$source_dir/scripts/check_layers.py" "$copy/scripts/"
}
check() { "$python" "$copy/scripts/check_layers.py" --root "$copy" --qt-include "$qt_include" >"$work/out.log" 2>&1; }

fresh_copy
check || fail "the unchanged copy fails the check: $(cat "$work/out.log")"

# name | what is planted (run in the copy) | what the report must say
cases=(
    "include of a library the row does not name@sed -i '1i #include \"ui/format/number_format.h\"' src/persist/number_text.cpp@src/persist/number_text.cpp:1: #include \"ui/format/number_format.h\": dc_persist may not use dc_format"
    "include by a path relative to the file@sed -i '1i #include \"../ui/format/number_format.h\"' src/persist/number_text.cpp@src/persist/number_text.cpp:1: #include \"../ui/format/number_format.h\": dc_persist may not use dc_format"
    "include from below: the model on the window@sed -i '1i #include \"ui/window/my_form.h\"' src/model/steady_state.cpp@src/model/steady_state.cpp:1: #include \"ui/window/my_form.h\": dc_model may not use dc_window"
    "include of a Qt module the row does not name@sed -i '1i #include <QWidget>' src/persist/export_text.cpp@src/persist/export_text.cpp:1: #include <QWidget>: dc_persist may not use Qt Widgets"
    "Qt in the plain C++ study@sed -i '1i #include <QString>' src/study/grid.cpp@src/study/grid.cpp:1: #include <QString>: dc_study may not use Qt Core"
    "include of the tests' support@sed -i '1i #include \"support/model_sets.h\"' src/study/grid.cpp@src/study/grid.cpp:1: #include \"support/model_sets.h\": nothing in src includes the tests"
    "header in no library's folder@touch src/ui/stray.h@src/ui/stray.h: a header in no library's folder"
    "source that no target builds@touch src/ui/plot/unbuilt.cpp@src/ui/plot/unbuilt.cpp: no target builds it"
    "link the table forbids@sed -i 's/PUBLIC dc_model Qt6::Core/PUBLIC dc_model dc_plot Qt6::Core/' src/persist/CMakeLists.txt@src/persist/CMakeLists.txt: dc_persist links dc_plot: dc_persist may not use dc_plot"
    "link of the reference computation from a library@echo 'target_link_libraries(dc_study PRIVATE dc_model_reference)' >>src/study/CMakeLists.txt@dc_study links dc_model_reference: only src/model, the tests and the benchmarks link it"
    "link of a package by a variable, not its target@sed -i 's/NLopt::nlopt/\${NLOPT_LIBRARIES}/' src/study/tune/CMakeLists.txt@dc_tune links \${NLOPT_LIBRARIES}: no target that CONTRIBUTING.md's table knows"
    "row that names a row below it@sed -i 's/| \`Highway\`, \`Threads\` |/| \`Highway\`, \`Threads\`, \`dc_study\` |/' CONTRIBUTING.md@the row of dc_model names dc_study, which is no row above it"
)
for entry in "${cases[@]}"; do
    IFS='@' read -r name plant expected <<<"$entry"
    fresh_copy
    (cd "$copy" && eval "$plant")
    if check; then
        fail "$name: the check passes with the fault planted ($plant)"
    fi
    grep -qF -- "$expected" "$work/out.log" ||
        fail "$name: the report lacks '$expected'; it says: $(cat "$work/out.log")"
    echo "ok: $name"
done
