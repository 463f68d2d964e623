#!/usr/bin/env bash
# The demo's bad input: each case must end with its exit status and name what is wrong. A file the
# demo cannot use ends it with one line, before it opens a checkout (so before any request); one it
# would wait on (a FIFO without a writer, an endless device) is refused at once, not read.
# Usage: tests/host/demo-bad-input.sh DEMO-BINARY GATEWAY-BINARY
set -uo pipefail
demo=$1 gateway=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root" || exit 1
# As the programs see their working directory.
here=$(pwd -P)
work=$(mktemp -d)
firstGateway=
trap 'rm -rf "$work"; [ -z "$firstGateway" ] || kill "$firstGateway"' EXIT
# The gateway program keeps its card key under XDG_CONFIG_HOME: here, not in the user's folder.
mkdir "$work/config"
export XDG_CONFIG_HOME="$work/config"
printf '{\n  "amount": "100.00",\n}\n' >"$work/trailing-comma.json"
printf '{"/TransKorvanta/v4/checkStatuss": {"body": {"code": 0}}}\n' >"$work/unknown-path.json"
: >"$work/empty.pem"
mkfifo "$work/fifo"
# A line past the runner's bound, in a regular file.
head -c 70000 /dev/zero | tr '\0' a >"$work/long-line.txt"

# A gateway serving a port, which a second one must refuse (below) while this one goes on serving.
exec {first}< <(exec "$gateway")
firstGateway=$!
origin= caFile= cardKey=
while IFS=' ' read -r -t 60 name value <&"$first"; do
  case $name in
    origin) origin=$value ;;
    ca-file) caFile=$value ;;
    card-key) cardKey=$value ;;
    ready) break ;;
  esac
done
port=${origin##*:}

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
  "2|the script $work is a folder, not a file|demo --script $work"
  "2|the CA file nope.pem: cannot be read (looked up from $here): No such file or directory|demo --origin https://127.0.0.1:1 --ca nope.pem"
  "2|the CA file examples is a folder, not a file|demo --origin https://127.0.0.1:1 --ca examples"
  "2|the CA file $work/empty.pem holds no certificate|demo --origin $origin --ca $work/empty.pem"
  "2|the CA file $cardKey holds no certificate|demo --origin $origin --ca $cardKey"
  "2|nope.pem: cannot be read (looked up from $here): No such file or directory|demo --origin https://127.0.0.1:1 --public-key nope.pem"
  "2|the camera picture examples is a folder, not a file|demo --camera examples"
  "2|the CA file $work/fifo is a FIFO, not a file|demo --origin $origin --ca $work/fifo"
  "2|$work/fifo is a FIFO, not a file|demo --origin $origin --public-key $work/fifo"
  "2|the camera picture $work/fifo is a FIFO, not a file|demo --camera $work/fifo"
  "2|the script $work/fifo is a FIFO, not a file|demo --script $work/fifo"
  "2|$work/fifo is a FIFO, not a file|demo --order $work/fifo"
  "2|$work/fifo is a FIFO, not a file|demo --scenario $work/fifo"
  "2|the camera picture /dev/zero is a character device, not a file|demo --camera /dev/zero"
  "2|/dev/zero is a character device, not a file|demo --scenario /dev/zero"
  "2|the script /dev/zero is a character device, not a file|demo --script /dev/zero"
  "2|the script /proc/self/mem: cannot be read: Input/output error|demo --script /proc/self/mem"
  "2|the camera picture /proc/self/mem: cannot be read: Input/output error|demo --camera /proc/self/mem --script examples/host/scripts/scan-card.txt"
  "2|/dev/zero is a character device, not a file|gateway --scenario /dev/zero"
  "1|line 1: longer than 64 KB|demo --script $work/long-line.txt"
  "2|cannot listen on 127.0.0.1:$port: Address already in use|gateway --port $port"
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
  # The demo's refusal is its one line: it printed no screen, so it opened no checkout.
  if [ "$status" != "$want" ] || [[ $output != *"$fragment"* ]] ||
    { [ "$want" = 2 ] && [ "${words[0]}" = "$demo" ] && [ "$(wc -l <<<"$output")" != 1 ]; }; then
    printf 'demo-bad-input: %s\n  exit status %s (want %s), printed (its end):\n%s\n  (want a line with: %s)\n' \
      "$command" "$status" "$want" "$(tail -n 5 <<<"$output")" "$fragment"
    failed=1
  fi
done
# A script on standard input whose read fails (a folder's) is a failed line, not a script that ended.
output=$(timeout 60 "$demo" <"$work" 2>&1)
status=$?
if [ "$status" != 1 ] || [[ $output != *"line 1: the script cannot be read"* ]] ||
  [[ $output != *"standard input cannot be read: Is a directory"* ]]; then
  printf 'demo-bad-input: a script on standard input that cannot be read\n  exit status %s (want 1), printed (its end):\n%s\n' \
    "$status" "$(tail -n 5 <<<"$output")"
  failed=1
fi
# The first gateway still answers on its port, with its own certificate.
if ! answer=$(python3 - "$origin" "$caFile" 2>&1 <<'EOF'
import ssl, sys, urllib.request
context = ssl.create_default_context(cafile=sys.argv[2])
with urllib.request.urlopen(sys.argv[1] + "/TransKorvanta/v4/getMerchantSetting", context=context, timeout=60) as reply:
    print(reply.status)
EOF
) || [ "$answer" != 200 ]; then
  printf 'demo-bad-input: the gateway on port %s no longer serves after a second one tried it:\n%s\n' "$port" "$answer"
  failed=1
fi
[ "$failed" = 0 ] && echo "demo-bad-input: every case passed"
exit "$failed"
