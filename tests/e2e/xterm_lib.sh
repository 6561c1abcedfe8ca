# Helpers for running the program in a real xterm: a private Xvfb on a
# display number it picks itself, one xterm with its stock resources whose
# output is logged (-l), keys typed with xdotool, screenshots with xwd.
# Source this file; it cleans up only the processes it started, by pid,
# and keeps the time limit of lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

XT_DIR=$(mktemp -d /tmp/nutrimix-xterm.XXXXXX)
XT_XVFB_PID=""
XT_PID=""
XT_XTERM_ARGS=() # more options for xterm_run's xterm
xterm_cleanup() {
  [ -n "$XT_PID" ] && kill "$XT_PID" 2>/dev/null || true
  [ -n "$XT_XVFB_PID" ] && kill "$XT_XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$XT_DIR"
}
e2e_on_exit xterm_cleanup

xterm_fail() {
  echo "FAIL: $*" >&2
  [ -f "$XT_DIR/xterm.log" ] && { echo "--- xterm output (tail) ---" >&2; tail -c 600 "$XT_DIR/xterm.log" | cat -v >&2; echo >&2; }
  exit 1
}

# Starts Xvfb; returns 1 (with the reason on stderr) when it cannot run.
xterm_start_display() {
  local tool
  for tool in Xvfb xterm xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps.sh installs it)" >&2; return 1; }
  done
  : >"$XT_DIR/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$XT_DIR/display" 2>"$XT_DIR/xvfb.err" &
  XT_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$XT_DIR/display" ] && break
    kill -0 "$XT_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$XT_DIR/display" ]; then
    echo "Xvfb did not start: $(tail -n 3 "$XT_DIR/xvfb.err" | tr '\n' ' ')" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$XT_DIR/display")"
}

# xterm_run DIR LOCALE COMMAND...: runs the command in DIR in an 80 x 25
# xterm (stock resources, a clean HOME) under the locale. When it ends, its
# status lands in $XT_DIR/status and the state of xterm's metaSendsEscape
# mode in $XT_DIR/meta_mode (DECRQM reply: 1 set, 2 reset).
xterm_run() {
  local dir=$1 locale=$2
  shift 2
  local cmd
  printf -v cmd '%q ' "$@"
  rm -f "$XT_DIR/status" "$XT_DIR/meta_mode" "$XT_DIR/xterm.log"
  cat >"$XT_DIR/wrap.sh" <<WRAP
cd $(printf %q "$dir")
$cmd
echo \$? > $XT_DIR/status.tmp
stty raw -echo
printf '\\033[?1036\$p'
IFS= read -r -t 2 -d y reply
stty sane
printf '%s' "\$reply" | tr -d '\\033' > $XT_DIR/meta_mode
mv $XT_DIR/status.tmp $XT_DIR/status
exec sleep $E2E_LIMIT
WRAP
  mkdir -p "$XT_DIR/home"
  env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$XT_DIR/home" LANG="$locale" LC_ALL="$locale" \
    xterm "${XT_XTERM_ARGS[@]}" -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 11 -l -lf "$XT_DIR/xterm.log" \
    -e bash "$XT_DIR/wrap.sh" 2>"$XT_DIR/xterm.err" &
  XT_PID=$!
  local wid="" i
  # Found before it is mapped, a window cannot take the focus yet: on a
  # busy machine, wait for it to show.
  for ((i = 0; i < 200; i++)); do
    wid=$(xdotool search --onlyvisible --pid "$XT_PID" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null && return 0
    sleep 0.05
  done
  xterm_fail "no xterm window that takes the focus"
}

# xterm_wait_for TEXT [SECONDS]: waits until the program has sent TEXT.
xterm_wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -qaF -- "$text" "$XT_DIR/xterm.log" 2>/dev/null && return 0
    sleep 0.05
  done
  xterm_fail "xterm never showed: $text"
}

# Keys by X key names (alt+p, Down, Return, ...), a short pause between.
xterm_keys() { xdotool key --delay 80 "$@"; }
xterm_type() { xdotool type --delay 80 "$1"; }

xterm_wait_exit() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    [ -f "$XT_DIR/status" ] && { cat "$XT_DIR/status"; return 0; }
    sleep 0.05
  done
  xterm_fail "program did not end"
}

# xterm_screenshot FILE: the xterm window as a PNG.
xterm_screenshot() {
  local wid
  wid=$(xdotool search --pid "$XT_PID" | head -n 1)
  xwd -silent -id "$wid" | xwdtopnm 2>/dev/null | pnmtopng >"$1" 2>/dev/null
}

# xterm_pictures_setup OUT_DIR PROGRAM: for the scripts that take pictures.
# Sets XT_OUT and XT_BIN (absolute) and XT_RUN, a fresh copy of data/ to run
# in; checks the picture tools and starts the display.
xterm_pictures_setup() {
  local tool data
  data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)
  mkdir -p "$1"
  XT_OUT=$(cd "$1" && pwd)
  XT_BIN=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
  for tool in xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
  done
  xterm_start_display || exit 1
  XT_RUN="$XT_DIR/run"
  mkdir -p "$XT_RUN"
  cp -pr "$data"/. "$XT_RUN/"
}

# Ends the xterm of the last xterm_run.
xterm_stop() {
  [ -n "$XT_PID" ] && kill "$XT_PID" 2>/dev/null || true
  wait "$XT_PID" 2>/dev/null || true
  XT_PID=""
}
