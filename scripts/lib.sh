# What the shell scripts of the suite share (sourced; sets nothing on its own but
# functions). A script sets NAME (its name in reports) before it calls them.
#
#   put TEXT         TEXT on standard output; a failed write ends the script with one
#                    line and status 2 (a --help into a full disk is not a success)
#   wrong TEXT       a wrong call: one line on standard error that says what is wrong and
#                    points to --help; exit status 2
#   fail TEXT        a failure: one line on standard error; exit status 1
#   shown TEXT       TEXT as the programs' reports quote it: characters outside printable
#                    ASCII as \xNN, '"' and '\' escaped, cut after 80 characters with
#                    the mark "...[cut, N characters in all]"
#   catch_signals    on SIGTERM, SIGINT or SIGHUP: stops the child that spawn runs, runs
#                    the function on_stop when the script defines one, says which signal
#                    ended the run and exits with 128 + its number
#   spawn CMD...     runs CMD as a child that catch_signals can stop (in the background,
#                    waited for) and returns its status
#   last_line FILE   the last line of FILE that is not blank (the report of a program
#                    that failed: its warnings come before it), its non-printing
#                    characters escaped, cut after 300 characters; its quotes are the
#                    program's own and stay as they are

put() {
  local why
  { why=$( { printf '%s' "$1" >&3; } 2>&1 ); } 3>&1 && return 0
  why=${why##*: }
  echo "$NAME: cannot write to standard output: ${why:-it was closed}" >&2
  exit 2
}

wrong() {
  echo "$NAME: $1 (${CALL:-scripts/$NAME} --help tells how to call it)" >&2
  exit 2
}
fail() {
  echo "$NAME: $1" >&2
  exit 1
}

shown() {
  local LC_ALL=C
  local text=$1 s="" c i=0 n=${#1} limit=${2:-80} quote=${3:-yes}
  while [ "$i" -lt "$n" ] && [ "${#s}" -lt "$limit" ]; do
    c=${text:i:1}
    case $c in
      '"' | '\') [ "$quote" = no ] && s+=$c || s+="\\$c" ;;
      [\ -~]) s+=$c ;;
      *) printf -v c '\\x%02X' "'$c"; s+=$c ;;
    esac
    i=$((i + 1))
  done
  [ "$i" -ge "$n" ] || s+="...[cut, $n characters in all]"
  printf '%s' "$s"
}

_child=""
_stopped() {
  trap '' TERM INT HUP
  if [ -n "$_child" ]; then
    kill -TERM "$_child" 2>/dev/null || true
    wait "$_child" 2>/dev/null || true
  fi
  if declare -F on_stop >/dev/null; then on_stop || true; fi
  # To the standard error of the script, not to where a command in progress sends its own.
  echo "$NAME: stopped by SIG$1${STOP_NOTE:+; $STOP_NOTE}" >&"$_stderr"
  exit "$2"
}
catch_signals() {
  exec {_stderr}>&2
  trap '_stopped TERM 143' TERM
  trap '_stopped INT 130' INT
  trap '_stopped HUP 129' HUP
}
spawn() {
  local status=0
  "$@" <&0 &
  _child=$!
  wait "$_child" || status=$?
  _child=""
  return "$status"
}

last_line() {
  local line
  line=$(grep -v '^[[:space:]]*$' "$1" 2>/dev/null | tail -n 1) || true
  shown "$line" 300 no
}
