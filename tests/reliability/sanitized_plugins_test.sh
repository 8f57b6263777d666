#!/usr/bin/env bash
# mexhost, given a path with a plug-in built with AddressSanitizer, starts
# again once with its runtime preloaded: the plug-in runs, and its report
# names the source line and is the session's last word with the plug-in's
# name; UndefinedBehaviorSanitizer's report ends only its call.
# usage: sanitized_plugins_test.sh MEXHOST SANITIZED_PLUGIN_DIR SOURCE_DIR
set -euo pipefail
mexhost=$1 plugins=$2 source=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
unset LD_PRELOAD MEXHOST_SANITIZER_PRELOADED ASAN_OPTIONS UBSAN_OPTIONS
out=$(mktemp)
trap 'rm -f "$out"' EXIT

status=0
"$mexhost" --path "$plugins/address" -e "x = sanitized_address(0), y = sanitized_address(4), z = 3" >"$out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat "$out" >&2; fail "the session went on after AddressSanitizer's report"; }
grep -qx 'x = 1' "$out" || { cat "$out" >&2; fail "the plug-in built with AddressSanitizer did not run"; }
grep -q "ERROR: AddressSanitizer: heap-buffer-overflow" "$out" || { cat "$out" >&2; fail "no report"; }
grep -q "in mexFunction $source/tests/fixture_plugins/sanitized.c:17" "$out" ||
  { cat "$out" >&2; fail "the report does not name the source line"; }
[ "$(tail -n 1 "$out")" = 'The sanitizer'"'"'s report above ends the session: it came in a call of plug-in "sanitized_address".' ] ||
  { cat "$out" >&2; fail "the last word does not name the plug-in"; }
! grep -q '^z = 3' "$out" || fail "a statement after the report ran"

"$mexhost" --path "$plugins/undefined" -e "try, sanitized_undefined(1), catch e, disp(e.message), end, w = sanitized_undefined(0)" >"$out" 2>&1 ||
  { cat "$out" >&2; fail "UndefinedBehaviorSanitizer's report ended the session"; }
grep -q "sanitized.c:19:19: runtime error: signed integer overflow" "$out" || { cat "$out" >&2; fail "no report"; }
grep -qx "The call of plug-in \"sanitized_undefined\" was ended by UndefinedBehaviorSanitizer's report above (signed-integer-overflow at $source/tests/fixture_plugins/sanitized.c:19:19); what it returned is discarded." "$out" ||
  { cat "$out" >&2; fail "the call's error does not name the plug-in and the line"; }
grep -qx 'w = 1' "$out" || { cat "$out" >&2; fail "the next call did not run"; }
echo "sanitized plug-ins: AddressSanitizer's runs preloaded and has the last word; UndefinedBehaviorSanitizer's report ends its call"
