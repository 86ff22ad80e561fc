#!/usr/bin/env bash
# Builds the Debian package halvenor_<version>_<arch>.deb in the top folder of the tree:
#
#     bash scripts/package.sh                 then   sudo apt install ./halvenor_*.deb
#
# It installs what is missing (scripts/setup.sh --packaging), builds the programs and the
# package's files in build-run/ (the optimised tree with static libraries that scripts/run.sh
# uses too), lays them out with the build's install rules below a staging root (packaging/ says
# where each goes), reads the dependencies off the programs and the libraries they load with
# dpkg-shlibdeps, builds the package and checks it with lintian, desktop-file-validate and
# appstreamcli.
#
# Options:
#   --from-build DIR   package the build tree DIR as it is (no build, no stripping, quick
#                      compression): what the package tests do with the build they run in
#   --out DIR          put the package into DIR instead of the top folder
#   --no-check         skip the checkers
# The path of the package is the last line of the output.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
umask 022

from_build=""
out="$top"
check=1
while [ $# -gt 0 ]; do
  case "$1" in
    --from-build) from_build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --no-check) check=0; shift ;;
    *) echo "usage: bash scripts/package.sh [--from-build DIR] [--out DIR] [--no-check]" >&2; exit 2 ;;
  esac
done

if [ -z "$from_build" ]; then
  bash scripts/setup.sh --packaging
  dir="$top/build-run"
  bash scripts/run-tree.sh programs halvenor_package_files halvenor_loaded_libraries
  strip=--strip
  compression=(-Zxz)
else
  # The tree is taken as it is: nothing is built in it (its own tests may be running).
  dir=$(cd "$from_build" && pwd)
  for needed in bin/halvenor packaging/libhalvenor_loaded_libraries.so; do
    if [ ! -e "$dir/$needed" ]; then
      echo "$dir/$needed is not built: build the tree first." >&2
      exit 1
    fi
  done
  strip=""
  compression=(-Zgzip -z1)
  check=0
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$out/halvenor_${version}_${arch}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

# The files, as the install rules lay them out below /usr.
DESTDIR="$root" cmake --install "$dir" --prefix /usr $strip >/dev/null

# The dependencies: what the programs, the shim libraries and the multimedia module link, and what
# the programs load by name on first use (the module that only names those libraries), each as
# the library's own package states it. A build with shared libraries (CI's) ships the program's
# own libraries beside the companions: they are found there and taken as the package's own, but
# not read themselves (dpkg-shlibdeps would take some 40 seconds over them); so such a package
# depends on what the programs and modules link, and the release package, whose programs carry
# those libraries inside, on everything.
mkdir -p "$work/debian" "$root/DEBIAN"
printf 'Source: halvenor\n\nPackage: halvenor\nArchitecture: any\n' > "$work/debian/control"
elves=("-e$dir/packaging/libhalvenor_loaded_libraries.so")
while IFS= read -r -d '' f; do
  case "$(basename "$f")" in libhv_*.so) [ "$(basename "$f")" != libhv_multimedia.so ] && continue ;; esac
  [ "$(LC_ALL=C head -c4 "$f" | tr -d '\0')" = $'\x7fELF' ] && elves+=("-e$f")
done < <(find "$root/usr/bin" "$root/usr/lib" -type f -print0 | sort -z)
depends=$(cd "$work" && dpkg-shlibdeps -O -l"$root/usr/lib/halvenor" "${elves[@]}" 2>"$work/shlibdeps.log" |
          sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; echo "dpkg-shlibdeps failed" >&2; exit 1; }
# What it says of the module that only names the loaded libraries (that it uses none of their
# symbols, that it lies outside the package) is its purpose; anything else is shown.
if [ -z "$from_build" ]; then
  grep -v -e 'libhalvenor_loaded_libraries' -e 'should already be installed in their package' "$work/shlibdeps.log" >&2 || true
fi

installed_size=$(du -sk --apparent-size "$root" | cut -f1)
cat > "$root/DEBIAN/control" <<EOF
Package: halvenor
Version: $version
Architecture: $arch
Maintainer: The Halvenor developers <support@halvenor.chat>
Installed-Size: $installed_size
Depends: $depends
Recommends: hunspell-en-us
Suggests: hunspell-de-de, hunspell-it, hunspell-ru, hunspell-uk
Section: net
Priority: optional
Homepage: https://halvenor.chat/
Description: desktop chat client for channels, messages, files and calls
 Halvenor connects to a chat server and keeps its user in channels and
 private chats, with emoticons, pictures and a history of every
 conversation. It sends and receives personal messages and files, shows
 the server's bulletin board, and holds voice and video calls,
 conferences and screen sharing.
 .
 It comes with a history viewer, an image viewer and two small
 notification programs.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

rm -f "$deb"
dpkg-deb --root-owner-group "${compression[@]}" --build "$root" "$deb" >/dev/null

if [ "$check" = 1 ]; then
  echo "== lintian"
  lintian --fail-on error --display-info "$deb" || { echo "lintian found errors (above)." >&2; exit 1; }
  echo "== desktop-file-validate"
  desktop-file-validate "$root"/usr/share/applications/*.desktop
  echo "== appstreamcli validate"
  appstreamcli validate --no-net --explain "$root"/usr/share/metainfo/*.metainfo.xml
fi
echo "$deb"
