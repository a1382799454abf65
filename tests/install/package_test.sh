#!/usr/bin/env bash
# The Debian package made by build_package.sh: its control fields, the owners, modes and
# list of its files, the unpacked tree (the same checks as an installation, and stripped,
# hardened programs), and lintian's verdict.
# Usage: package_test.sh PACKAGE_DIR SOURCE_DIR VERSION [study]
set -euo pipefail
package_dir=$(realpath -e "$1")
source_dir=$(realpath -e "$2")
version=$3
study=${4:-}
source "$source_dir/tests/install/install_test_support.sh"

shopt -s nullglob
debs=("$package_dir"/*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one package in $package_dir, found: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "diameter-control_${version}_${arch}.deb" ] || fail "package file $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = diameter-control ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
field Maintainer | grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+\.[^<>@ ]+>$' || fail "Maintainer: $(field Maintainer)"
# Reserved names (RFC 2606, RFC 6761) reach no one.
for field_name in Maintainer Homepage; do
    if field "$field_name" | grep -Eiq '[@./](example|test|invalid|localhost)([>/:]|$)|[@./]example\.(com|net|org)([>/:]|$)'; then
        fail "$field_name names a reserved domain: $(field "$field_name")"
    fi
done
field Homepage | grep -Eq '^https://[^/ ]+\.[^/ ]+(/[^ ]*)?$' || fail "Homepage: $(field Homepage)"
# The synopsis line, then a long description.
[ "$(field Description | head -n1)" = "diameter control study for an extrusion line" ] ||
    fail "Description: $(field Description | head -n1)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no long part"
field Installed-Size | grep -Eq '^[0-9]+$' || fail "Installed-Size: $(field Installed-Size)"

# Depends: the shared libraries found by dpkg-shlibdeps, and what the window loads at run
# time. Names are compared without their version constraints.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ +//; s/ .*//' | LC_ALL=C sort -u)
needed=(libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation fonts-wqy-microhei)
for package in "${needed[@]}"; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done

# Contents: exactly the installed files, all owned by root, programs 0755, the rest 0644.
listing=$(dpkg-deb --contents "$deb")
if grep -v '^[-dl][rwx-]\{9\} root/root ' <<<"$listing"; then
    fail "entries above are not owned by root/root"
fi
files=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | LC_ALL=C sort)
if ! diff <(installed_files "$study") <(echo "$files") >"$package_dir/contents.diff"; then
    cat "$package_dir/contents.diff"
    fail "the package's files differ from the installed files (< missing, > unexpected)"
fi
while read -r mode _ _ _ _ path _; do
    case "$mode:$path" in
        d*) ;;
        -rwxr-xr-x:./usr/bin/*) ;;
        -rw-r--r--:./usr/share/*) ;;
        *) fail "mode $mode of $path" ;;
    esac
done <<<"$listing"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$deb" "$work"
check_installed_tree "$work" "$study" "$version"
# Hardened as Debian builds: PIE, stack protector, fortify, relro and immediate binding.
# Control-flow protection is not among Debian 12's build flags (dpkg-buildflags), and the
# Qt libraries the programs link are built without it, so it is not asked for.
for program in "$work"/usr/bin/*; do
    file -b "$program" | grep -q 'ELF' || continue
    file -b "$program" | grep -q ', stripped' || fail "${program#"$work"} is not stripped"
    hardening-check --nocfprotection "$program" || fail "hardening-check: ${program#"$work"} (above)"
done

# lintian, pedantic: no error and no warning; what it only mentions is shown. (Its note
# that it runs as root is about the test, not the package.)
lintian_status=0
lintian --pedantic --display-info --show-overrides --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    lintian_status=$?
grep -vx 'running with root privileges is not recommended!' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings (above)"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings (above)"
echo "PASS"
