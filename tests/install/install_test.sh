#!/usr/bin/env bash
# A release build without the tests, installed into a temporary prefix and
# started from anywhere: in an empty directory with a fresh HOME, with
# NUTRIMIX_HOME, by its built-in prefix, moved; a set-up directory keeps its
# missing-file screen; then the same build as a .deb, unpacked into a
# scratch root and started from there.
source "$NUTRIMIX_SOURCE/tests/e2e/lib.sh"

step() { echo "--- $*"; }
restart() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  rm -f "$E2E_DIR/status"
  e2e_start "$@"
}
# start_in DIR HOME_DIR [VAR=VALUE...] PROGRAM
start_in() {
  local dir=$1 home=$2
  shift 2
  restart "$dir" env HOME="$home" "$@"
}
expect_defaults_in() {
  local f
  [ "$(stat -c %a "$1")" = 700 ] || fail "$1 has mode $(stat -c %a "$1"), not 700"
  for f in colorcfg.dat headcfg.dat ERRMSG.ERR food.hlp info; do
    cmp -s "$NUTRIMIX_SOURCE/data/$f" "$1/$f" || fail "$1/$f is not a copy of the default"
  done
}
# The menu, the Pantry listing 'info' of the Pantry directory, the menu, 6.
expect_menu_and_pantry() {
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 4
  e2e_wait_for "│ info"
  e2e_keys Escape
  e2e_quit_from_menu
}

src=$NUTRIMIX_SOURCE
build=$E2E_DIR/build
prefix=$E2E_DIR/prefix

step "release build without tests (GoogleTest hidden) in $build"
"$CMAKE_COMMAND" -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli -DCMAKE_INSTALL_PREFIX="$prefix" \
  >"$E2E_DIR/configure.log" ||
  { cat "$E2E_DIR/configure.log"; fail "configure failed"; }
"$CMAKE_COMMAND" --build "$build" -- -j4 >"$E2E_DIR/build.log" || { tail -50 "$E2E_DIR/build.log"; fail "build failed"; }
step "install into $prefix"
"$CMAKE_COMMAND" --install "$build" >/dev/null
want="bin/nutrimix
bin/nutrimix-report
share/doc/nutrimix/README.md
share/man/man1/nutrimix-report.1.gz
share/man/man1/nutrimix.1.gz
share/nutrimix/ERRMSG.ERR
share/nutrimix/colorcfg.dat
share/nutrimix/food.hlp
share/nutrimix/headcfg.dat
share/nutrimix/info"
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "installed files:
$got"
[ "$("$prefix/bin/nutrimix" --version)" = "nutrimix $NUTRIMIX_VERSION" ] || fail "installed --version"
[ "$("$prefix/bin/nutrimix-report" --version)" = "nutrimix-report $NUTRIMIX_VERSION" ] ||
  fail "installed nutrimix-report --version"
"$prefix/bin/nutrimix-report" combine rye nav | grep -qF " navy beans       l   11.0     442" ||
  fail "installed nutrimix-report gives no pair line"

step "empty directory, fresh HOME"
mkdir -p "$E2E_DIR/empty" "$E2E_DIR/home1"
start_in "$E2E_DIR/empty" "$E2E_DIR/home1" "$prefix/bin/nutrimix"
expect_menu_and_pantry
expect_defaults_in "$E2E_DIR/home1/.local/share/nutrimix"
[ -z "$(ls -A "$E2E_DIR/empty")" ] || fail "files were made in the directory started in"

step "NUTRIMIX_HOME, over XDG_DATA_HOME; a relative graph folder is the user's"
mkdir -p "$E2E_DIR/home2" "$E2E_DIR/work/pics"
start_in "$E2E_DIR/work" "$E2E_DIR/home2" NUTRIMIX_HOME="$E2E_DIR/mine/pantry" \
  XDG_DATA_HOME="$E2E_DIR/xdg" NUTRIMIX_GRAPH_DIR=pics "$prefix/bin/nutrimix"
e2e_graph_rye_navy
e2e_wait_for "With:  "
for ((i = 0; i < 100; i++)); do [ -s "$E2E_DIR/work/pics/tuna_rye_navy_beans.png" ] && break; sleep 0.05; done
[ -s "$E2E_DIR/work/pics/tuna_rye_navy_beans.png" ] || fail "the graph is not in pics/ of the start directory"
e2e_keys E
e2e_wait_for "Enter Food 1:"
e2e_keys Escape
e2e_wait_for "SPACE BAR:RE-ENTER  ESC:END"
e2e_keys Escape
expect_menu_and_pantry
expect_defaults_in "$E2E_DIR/mine/pantry"
[ ! -e "$E2E_DIR/xdg" ] && [ -z "$(ls -A "$E2E_DIR/home2")" ] || fail "a second Pantry directory was made"

step "a set-up directory without headcfg.dat still says so"
mkdir -p "$E2E_DIR/setup"
cp "$src/data/colorcfg.dat" "$src/data/ERRMSG.ERR" "$E2E_DIR/setup/"
start_in "$E2E_DIR/setup" "$E2E_DIR/home2" NUTRIMIX_HOME="$E2E_DIR/unused" "$prefix/bin/nutrimix"
e2e_wait_for "PRESS THE SPACE BAR TO RETURN TO DOS AND MAKE CORRECTIONS"
e2e_expect_row 3 "File 'headcfg.dat' must be in the same directory as 'nutrimix.exe' and is not"
e2e_keys Space
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after the missing-file screen"
[ ! -e "$E2E_DIR/unused" ] || fail "NUTRIMIX_HOME was made for a set-up directory"

step "the binary alone finds the defaults by its prefix; moved away, it says where it looked"
mkdir -p "$E2E_DIR/lone" "$E2E_DIR/home3"
cp "$prefix/bin/nutrimix" "$E2E_DIR/lone/"
start_in "$E2E_DIR/empty" "$E2E_DIR/home3" "$E2E_DIR/lone/nutrimix"
expect_menu_and_pantry
expect_defaults_in "$E2E_DIR/home3/.local/share/nutrimix"
mv "$prefix" "$E2E_DIR/moved"
status=0
(cd "$E2E_DIR/empty" && env -u NUTRIMIX_HOME -u XDG_DATA_HOME HOME="$E2E_DIR/home4" \
  "$E2E_DIR/lone/nutrimix" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err") || status=$?
[ "$status" = 1 ] || fail "status $status without the defaults"
[ "$(wc -l <"$E2E_DIR/err")" = 1 ] && grep -qF "$E2E_DIR/share/nutrimix or $prefix/share/nutrimix" "$E2E_DIR/err" ||
  fail "not one line naming both places: $(cat "$E2E_DIR/err")"
[ ! -e "$E2E_DIR/home4" ] || fail "a Pantry directory was made without its defaults"

step "the moved install finds its defaults beside itself"
mkdir -p "$E2E_DIR/home5"
start_in "$E2E_DIR/empty" "$E2E_DIR/home5" "$E2E_DIR/moved/bin/nutrimix"
expect_menu_and_pantry
expect_defaults_in "$E2E_DIR/home5/.local/share/nutrimix"

# Debian's tools are there when dpkg is; elsewhere the package is not made.
if ! command -v dpkg-query >/dev/null; then
  step "no dpkg here: no .deb"
  exit 0
fi
step "cpack -G DEB"
(cd "$build" && "$CPACK_COMMAND" -G DEB >"$E2E_DIR/cpack.log") || { cat "$E2E_DIR/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/nutrimix_"$NUTRIMIX_VERSION"_*.deb)
dpkg-deb -c "$deb" | tee "$E2E_DIR/listing"
for f in ./usr/bin/nutrimix ./usr/bin/nutrimix-report ./usr/share/nutrimix/colorcfg.dat ./usr/share/nutrimix/headcfg.dat \
  ./usr/share/nutrimix/ERRMSG.ERR ./usr/share/nutrimix/food.hlp ./usr/share/nutrimix/info \
  ./usr/share/man/man1/nutrimix.1.gz ./usr/share/man/man1/nutrimix-report.1.gz ./usr/share/doc/nutrimix/README.md; do
  awk '{print $6}' "$E2E_DIR/listing" | grep -qxF "$f" || fail "$f is not in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Every shared library the program loads, and none it does not (the
# picture libraries are linked in where their static forms are found).
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/nutrimix >"$E2E_DIR/packaged-nutrimix"
needed=$(readelf -d "$E2E_DIR/packaged-nutrimix" | grep NEEDED)
for pair in libncursesw.so:libncursesw6 libpng16.so:libpng16-16 libsixel.so:libsixel1 libc.so:libc6; do
  so=${pair%%:*} lib=${pair#*:}
  if grep -q "$so" <<<"$needed"; then
    grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib"
  else
    grep -q "$lib" <<<"$depends" && fail "Depends names $lib, which the program does not load"
  fi
done
grep -q libstdc++ <<<"$depends" && fail "the C++ runtime is linked statically, yet Depends names it"

step "unpacked into a scratch root and started from there"
dpkg -x "$deb" "$E2E_DIR/root"
mkdir -p "$E2E_DIR/home6"
start_in "$E2E_DIR/empty" "$E2E_DIR/home6" "$E2E_DIR/root/usr/bin/nutrimix"
expect_menu_and_pantry
expect_defaults_in "$E2E_DIR/home6/.local/share/nutrimix"
zcat "$E2E_DIR/root/usr/share/man/man1/nutrimix.1.gz" | grep -q "^\.TH NUTRIMIX 1 .*nutrimix $NUTRIMIX_VERSION" ||
  fail "the packaged man page is not this version's"
zcat "$E2E_DIR/root/usr/share/man/man1/nutrimix-report.1.gz" |
  grep -q "^\.TH NUTRIMIX-REPORT 1 .*nutrimix $NUTRIMIX_VERSION" || fail "the packaged report man page is not this version's"
