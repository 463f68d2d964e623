#!/usr/bin/env bash
# The demo's bad input: each case must end with its exit status and name what is wrong.
# Usage: tests/host/demo-bad-input.sh DEMO-BINARY GATEWAY-BINARY
set -uo pipefail
demo=$1 gateway=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root" || exit 1
# As the programs see their working directory.
here=$(pwd -P)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '{\n  "amount": "100.00",\n}\n' >"$work/trailing-comma.json"
printf '{"/TransKorvanta/v4/checkStatuss": {"body": {"code": 0}}}\n' >"$work/unknown-path.json"

# status | a fragment of what it prints | the command (demo: the demo, gateway: the gateway program)
cases=(
  "2|examples is a folder|demo --order examples"
  "2|trailing-comma.json: not JSON at line 3, column 1: syntax error|demo --order $work/trailing-comma.json"
  "2|\"/TransKorvanta/v4/checkStatuss\": the local gateway serves no such path|demo --scenario $work/unknown-path.json"
  "2|\"/TransKorvanta/v4/checkStatuss\": the local gateway serves no such path|gateway --scenario $work/unknown-path.json"
  "2|trailing-comma.json: the scenario is not valid JSON at line 3, column 1: syntax error|gateway --scenario $work/trailing-comma.json"
  "2|examples is a folder, not a file|gateway --scenario examples"
  "2|examples is a folder, not a file|demo --scenario examples"
  "2|cannot read the script $work/none.txt|scripts/demo-check $work/none.txt"
  "2|nope.json: cannot be read (looked up from $here): No such file or directory|demo --scenario nope.json"
  "2|nope.json: cannot be read (looked up from $here): No such file or directory|demo --order nope.json"
  "2|nope.json: cannot be read (looked up from $here): No such file or directory|gateway --scenario nope.json"
  "2|script nope.txt: cannot be read (looked up from $here): No such file or directory|demo --script nope.txt"
  "2|$work: cannot be read: Is a directory|demo --script $work"
)

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r want fragment command <<<"$entry"
  read -r -a words <<<"$command"
  case ${words[0]} in
    demo) words[0]=$demo ;;
    gateway) words[0]=$gateway ;;
    *.sh | scripts/*) words=(bash "${words[@]}") ;;
  esac
  # A gateway that takes the document serves until stopped: the bound turns that into a failure.
  output=$(timeout 60 "${words[@]}" </dev/null 2>&1)
  status=$?
  if [ "$status" != "$want" ] || [[ $output != *"$fragment"* ]]; then
    printf 'demo-bad-input: %s\n  exit status %s (want %s), printed (its end):\n%s\n  (want a line with: %s)\n' \
      "$command" "$status" "$want" "$(tail -n 5 <<<"$output")" "$fragment"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "demo-bad-input: every case passed"
exit "$failed"
