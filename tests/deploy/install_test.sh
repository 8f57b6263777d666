#!/usr/bin/env bash
# The installation and the release archives, from the build tree: install
# into a prefix, move the prefix, run the demo with the installed mexhost on
# the installed plug-ins (no --path, no MEXHOST_PATH) and compare its output
# with the build's; then make both archives, unpack them, check their contents
# and checksums, and run the demo from the unpacked host archive.
# usage: install_test.sh SOURCE_DIR BUILD_DIR MODULE...
set -euo pipefail
source_dir=$1 build_dir=$2
shift 2
modules=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }
unset MEXHOST_PATH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved

for program in bin/mexhost lib/libmex.so; do
  if readelf -d "$prefix/$program" | grep -E 'R(UN)?PATH' | grep -qv 'ORIGIN'; then
    fail "$program has a run path that is not relative to itself: $(readelf -d "$prefix/$program" | grep PATH)"
  fi
done
for module in "${modules[@]}"; do
  [ -f "$prefix/lib/mexhost/plugins/$module.mexa64" ] || fail "$module.mexa64 is not installed"
done
for file in include/mexhost/mex.h include/mexhost/mx.h include/mexhost/matrix.h bin/mexhost-build \
  lib/cmake/mexhost/mexhostConfig.cmake lib/pkgconfig/mexhost.pc lib/mexhost/libmexhost_version.a; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

# Run from elsewhere, so that nothing is found relative to the working folder.
(cd "$work" && "$build_dir/bin/mexhost" "$source_dir/demo/demo.mh") >"$work/build.out"
(cd "$work" && "$prefix/bin/mexhost" "$source_dir/demo/demo.mh") >"$work/installed.out" ||
  fail "the installed mexhost failed on the demo"
cmp -s "$work/build.out" "$work/installed.out" || fail "the installed mexhost's demo output differs from the build's"

"$source_dir/tools/package" "$build_dir" "$work/dist" >/dev/null
version=$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/mexhost.pc")
plugins=mexhost-plugins-$version-linux-x86_64
host=mexhost-$version-linux-x86_64
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$work/dist/$plugins.tar.gz"
tar -C "$work/unpacked" -xzf "$work/dist/$host.tar.gz"
[ "$(ls "$work/unpacked")" = "$(printf '%s\n' "$host" "$plugins")" ] || fail "the archives hold more than one folder each"

listing=$(cd "$work/unpacked/$plugins" && ls | LC_ALL=C sort)
expected=$(printf '%s\n' LICENSE README.md SHA256SUMS "${modules[@]/%/.mexa64}" | LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "the plug-in archive holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"
for folder in "$plugins" "$host"; do
  (cd "$work/unpacked/$folder" && sha256sum --check --quiet SHA256SUMS) || fail "$folder: checksums do not match"
  summed=$(cut -c67- "$work/unpacked/$folder/SHA256SUMS" | LC_ALL=C sort)
  present=$(cd "$work/unpacked/$folder" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
  [ "$summed" = "$present" ] || fail "$folder: SHA256SUMS does not list exactly its files"
done
for module in "${modules[@]}"; do
  cmp -s "$work/unpacked/$plugins/$module.mexa64" "$build_dir/plugins/$module.mexa64" ||
    fail "$module.mexa64 in the archive is not the built one"
done
(cd "$work" && "$work/unpacked/$host/bin/mexhost" "$source_dir/demo/demo.mh") >"$work/unpacked.out" ||
  fail "the unpacked host failed on the demo"
cmp -s "$work/build.out" "$work/unpacked.out" || fail "the unpacked host's demo output differs from the build's"
echo "install and archives: installed, moved, unpacked; the demo runs the same everywhere"
