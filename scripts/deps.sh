#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Elsewhere (no dpkg-query) it lists them and goes on when their tools are
# found.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev libpng-dev libsixel-dev libutf8proc-dev libgtest-dev tmux
  man-db dpkg-dev locales xvfb xterm xdotool x11-apps netpbm fonts-dejavu-core clang libclang-rt-14-dev
  fonts-unifont)
# The benchmarks (NUTRIMIX_BENCH=1): Google Benchmark, and vim to compare with.
[ "${NUTRIMIX_BENCH:-0}" = 1 ] && packages+=(libbenchmark-dev vim)
# Pictures of the graph pages in kitty (NUTRIMIX_KITTY=1), whose picture
# protocol xterm lacks; it draws with OpenGL, which Mesa gives under Xvfb.
[ "${NUTRIMIX_KITTY:-0}" = 1 ] && packages+=(kitty libgl1-mesa-dri)

if ! command -v dpkg-query >/dev/null 2>&1; then
  cat <<'LIST'
No dpkg here: the build needs these (Debian names, and what they give):
  g++             a C++20 compiler (g++ 12 or newer)
  cmake           CMake 3.25 or newer
  ninja-build     Ninja
  pkg-config      pkg-config
  libncurses-dev  ncursesw (wide-character curses) with its pkg-config file
  libpng-dev      libpng
  libsixel-dev    libsixel
  libutf8proc-dev utf8proc (Unicode character tables)
  libgtest-dev    GoogleTest (only for the tests)
  tmux            tmux (only for the tests)
  clang           clang with its sanitizer and libFuzzer run-time (only for CI: scripts/fuzz.sh)
  man-db          man --warnings, or mandoc -Tlint (only for the tests)
  locales         localedef and the locale sources (only for the tests)
  xvfb xterm xdotool fonts-dejavu-core
                  a real xterm under Xvfb (only for the tests)
  x11-apps netpbm xwd and pnmtopng, for screenshots of it (only for pictures)
  fonts-unifont   glyphs for wide characters and emoji in those pictures
LIST
  missing=()
  command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 ||
    missing+=("a C++ compiler")
  if command -v cmake >/dev/null 2>&1; then
    v=$(cmake --version | sed -n 's/^cmake version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
    read -r major minor <<<"${v:-0 0}"
    ((major > 3 || (major == 3 && minor >= 25))) || missing+=("CMake 3.25 (found ${major}.${minor})")
  else
    missing+=(cmake)
  fi
  command -v ninja >/dev/null 2>&1 || missing+=(ninja)
  if command -v pkg-config >/dev/null 2>&1; then
    for m in ncursesw libpng libsixel libutf8proc; do pkg-config --exists "$m" || missing+=("$m (pkg-config)"); done
  else
    missing+=(pkg-config)
  fi
  # Only some tests need these: a note, and the run goes on. GoogleTest has
  # no tool to ask; CMake looks for it and says so.
  command -v tmux >/dev/null 2>&1 || echo "note: without tmux the end-to-end tests fail" >&2
  command -v man >/dev/null 2>&1 || command -v mandoc >/dev/null 2>&1 ||
    echo "note: without man or mandoc the man page test fails" >&2
  command -v Xvfb >/dev/null 2>&1 && command -v xterm >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 ||
    echo "note: without Xvfb, xterm and xdotool the xterm test skips" >&2
  if ((${#missing[@]})); then
    printf 'not found: %s\n' "${missing[@]}" >&2
    exit 1
  fi
  echo "found the tools; going on"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
