#!/usr/bin/env bash
# The manual reader in a real terminal: start, page down, search, quit, terminal as before.
set -euo pipefail
bin="$1"
sock="zeldocs-e2e-$$"
work="$(mktemp -d)"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

t() { tmux -L "$sock" "$@"; }
session=e2e
screen() { t capture-pane -p -t "$session"; }
fail() {
  echo "FAIL: $*" >&2
  screen >&2
  exit 1
}
wait_for() {
  for _ in $(seq 1 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}

t new-session -d -s e2e -x 80 -y 50 \
  "stty -g >'$work/before'; '$bin/zeldocs'; echo \"exit=\$?\"; stty -g >'$work/after'; exec sleep 60"

wait_for "CONTENTS"
[[ "$(screen | sed -n 1p)" == "ZEL Desktop Version 1.10"* ]] || fail "header not on the top row"
wait_for "Lines 2-49 of"

t send-keys -t e2e NPage
wait_for "Lines 50-97 of"
[[ "$(screen | sed -n 1p)" == "ZEL Desktop Version 1.10"* ]] || fail "header lost after paging"

t send-keys -t e2e F
wait_for "Find: _"
t send-keys -t e2e -l "REBOOT button"
t send-keys -t e2e Enter
wait_for '"REBOOT button" found on line'
[[ "$(screen | sed -n 2p)" == *"The REBOOT button restarts"* ]] || fail "found line not on top"

t send-keys -t e2e F
t send-keys -t e2e -l "no such words here"
t send-keys -t e2e Enter
wait_for '"no such words here" not found'
[[ "$(screen | sed -n 2p)" == *"The REBOOT button restarts"* ]] || fail "a failed search moved"

t send-keys -t e2e Escape
wait_for "exit=0"
cmp -s "$work/before" "$work/after" || fail "terminal settings not restored"
if screen | grep -qF "F1 Help"; then fail "the reader's screen is still showing"; fi

# Killed from outside, with colour scheme 5: the terminal still gets its settings back.
session=killed
t new-session -d -s killed -x 80 -y 50 \
  "stty -g >'$work/before2'; sh -c 'echo \$\$ >\"$work/pid\"; exec \"$bin/zeldocs\" 5'; echo \"exit=\$?\"; stty -g >'$work/after2'; exec sleep 60"
wait_for "CONTENTS"
kill -TERM "$(cat "$work/pid")"
wait_for "exit=143"
cmp -s "$work/before2" "$work/after2" || fail "terminal settings not restored after SIGTERM"
if screen | grep -qF "F1 Help"; then fail "the reader's screen is still showing after SIGTERM"; fi
echo "zeldocs end-to-end: ok"
