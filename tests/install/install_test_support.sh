# Shared by the installation tests (sourced): the files an installation under /usr must
# hold, and small helpers.

source "$(dirname "${BASH_SOURCE[0]}")/../support/shell_helpers.sh"

# The installed files, relative to the root, sorted; with "study" as $1 also those of
# diameter_study.
installed_files() {
    {
        echo usr/bin/diameter_control
        echo usr/bin/diameter_control_launcher
        echo usr/share/applications/diameter-control.desktop
        echo usr/share/doc/diameter-control/changelog.gz
        echo usr/share/doc/diameter-control/copyright
        for picture in window map-v robust-v tune-v run-v report-v fit-v; do
            echo "usr/share/doc/diameter-control/$picture.png"
        done
        echo usr/share/doc/diameter-control/user-guide.html
        echo usr/share/doc/diameter-control/user-guide.md
        echo usr/share/doc-base/diameter-control-user-guide
        for size in 16 22 24 32 48 64 128 256; do
            echo "usr/share/icons/hicolor/${size}x${size}/apps/diameter-control.png"
        done
        echo usr/share/icons/hicolor/scalable/apps/diameter-control.svg
        echo usr/share/man/man1/diameter_control.1.gz
        echo usr/share/man/man1/diameter_control_launcher.1.gz
        echo usr/share/lintian/overrides/diameter-control
        echo usr/share/metainfo/io.github.diameter_control.diameter_control.metainfo.xml
        if [ "${1:-}" = study ]; then
            echo usr/bin/diameter_study
            echo usr/share/bash-completion/completions/diameter_study
            echo usr/share/man/man1/diameter_study.1.gz
        fi
    } | LC_ALL=C sort
}

# Checks what every installed tree must satisfy, under the root $1: the files of
# installed_files (with $2 as its argument) are there, the programs executable, the icons
# of their sizes, the manual pages free of formatting warnings, the desktop entry valid
# and naming an installed program and icon, the metainfo valid and naming the desktop
# entry, and the changelog's latest entry the version $3.
check_installed_tree() {
    local root=$1 study=${2:-} version=$3
    local file
    while read -r file; do
        [ -f "$root/$file" ] || fail "not installed: /$file"
    done < <(installed_files "$study")
    for file in "$root"/usr/bin/*; do
        [ -x "$file" ] || fail "not executable: ${file#"$root"}"
    done

    local png size
    for png in "$root"/usr/share/icons/hicolor/*x*/apps/diameter-control.png; do
        size=$(basename "$(dirname "$(dirname "$png")")")
        file -b "$png" | grep -q "^PNG image data, ${size/x/ x }," ||
            fail "${png#"$root"} is not a PNG of $size: $(file -b "$png")"
    done
    file -b "$root/usr/share/icons/hicolor/scalable/apps/diameter-control.svg" | grep -q SVG ||
        fail "the scalable icon is not an SVG"

    local page warnings
    for page in "$root"/usr/share/man/man1/*.1.gz; do
        # As lintian checks them; a page that is only a .so link is read through its target.
        warnings=$(cd "$root/usr/share/man" && LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "man1/$(basename "$page")" 2>&1 >/dev/null) ||
            fail "man cannot format ${page#"$root"}"
        [ -z "$warnings" ] || fail "${page#"$root"}: $warnings"
    done

    local entry=$root/usr/share/applications/diameter-control.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
    local key program
    for key in Exec TryExec; do
        program=$(sed -n "s/^$key=//p" "$entry")
        [ -x "$root/usr/bin/$program" ] || fail "$key=$program is not an installed program"
    done
    [ "$(sed -n 's/^Icon=//p' "$entry")" = diameter-control ] || fail "the desktop entry names another icon"
    # The Chinese menus, simplified and traditional, find the tool by name and keywords.
    for key in 'Name[zh_CN]' 'Name[zh_TW]' 'Keywords[zh_CN]' 'Keywords[zh_TW]' 'Comment[zh_TW]'; do
        grep -qF "$key=" "$entry" || fail "the desktop entry has no $key"
    done

    # Without the network: the screenshot's and the homepage's addresses are not fetched.
    local metainfo=$root/usr/share/metainfo/io.github.diameter_control.diameter_control.metainfo.xml
    (cd "$root" && appstreamcli validate --pedantic --no-net "$metainfo") ||
        fail "appstreamcli validate --pedantic rejects the metainfo"
    grep -qF '<launchable type="desktop-id">diameter-control.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not name the desktop entry"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

    local changelog
    changelog=$(gzip -dc "$root/usr/share/doc/diameter-control/changelog.gz") || fail "changelog.gz is not gzip"
    [ "$(head -n1 <<<"$changelog")" = "diameter-control ($version) unstable; urgency=medium" ] ||
        fail "the changelog starts with: $(head -n1 <<<"$changelog")"
}

# What bash completes for the command line $2 (the word to complete is its last, empty
# after a final blank), with the completion file $1 loaded the way bash-completion loads
# it; the candidates on one line.
complete_in_bash() {
    bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        line=$2
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line COMP_POINT=${#line}
        completion_rule=$(complete -p diameter_study) || exit 1
        function=$(sed -E "s/.* -F ([^ ]+) .*/\1/" <<<"$completion_rule")
        "$function" diameter_study "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        echo "${COMPREPLY[*]}"' bash "$@"
}
