#!/usr/bin/env python3
"""Runs one demo script against the local gateway in a process of its own, holds the demo once its
run has ended (after its result) and counts the copies of given texts left in the demo's memory.

usage: secrets-in-memory.py DEMO GATEWAY SCRIPT TEXT=MOST...

The script's "# demo:" options are split: --scenario goes to the gateway program, the rest to the
demo, which talks to that gateway by --origin, --ca and --public-key. Each TEXT may be found at
most MOST times in the writable memory of the demo (heap, stacks, anonymous and data mappings: what
a run writes), as UTF-8 or as UTF-16 (a text field's own form). The read-only mappings of files are
left out: they are the libraries' and fonts' own data, where a short text such as a three-digit CVV
turns up by chance (ICU's data holds "947" some forty times). A text of at most SHORT characters
(a CVV, an expiry) still turns up by chance in writable memory, inside hex digests and pictures, so
it is counted only where it stands as a string's content: right after its length as a 64-bit
little-endian count, which is how a std::string or std::u16string keeps a short text (its size, then
the text in its inline buffer) and how the measurement cache writes each run of its keys. A copy
that lies within a copy of one of the script's own lines is the host's (the demo reads its script)
and is not counted. The counts are printed either way, and the surroundings of every copy found
when there are too many. The demo's run must print its RESULT.
"""
import os
import queue
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

BOUND = float(os.environ.get("KORVANTA_DEMO_BOUND", "240"))
SHORT = 5


def lines_of(stream, into):
    for line in iter(stream.readline, ""):
        into.put(line.rstrip("\n"))
    into.put(None)


def read_until(lines, pattern, seen, deadline):
    """The first line matching pattern, or None when the stream ends or the deadline passes."""
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        try:
            line = lines.get(timeout=left)
        except queue.Empty:
            return None
        if line is None:
            return None
        seen.append(line)
        if re.search(pattern, line):
            return line


def regions(pid):
    """(start, end, name) of every writable mapping that can be read, neighbours joined so a text
    across two is found."""
    joined = []
    with open(f"/proc/{pid}/maps") as maps:
        for entry in maps:
            fields = entry.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            name = fields[5] if len(fields) > 5 else ""
            if not fields[1].startswith("rw") or name in ("[vvar]", "[vsyscall]"):
                continue
            if joined and joined[-1][1] == start:
                joined[-1] = (joined[-1][0], end, joined[-1][2])
            else:
                joined.append((start, end, name))
    return joined


def scan(pid, texts, script_lines):
    """Each text's copies as (address, mapping, encoding, surroundings), in UTF-8 and UTF-16, those
    within a copy of a script line left out."""
    needles = []
    for text in texts:
        for encoding in ("utf-8", "utf-16-le"):
            # Each script line around the text, with where the text starts in it.
            lines = [(line.encode(encoding), len(line[: m.start()].encode(encoding)))
                     for line in script_lines for m in re.finditer(re.escape(text), line)]
            # A short text's length before it, in its encoding's units.
            units = len(text.encode(encoding)) // (2 if encoding == "utf-16-le" else 1)
            length = units.to_bytes(8, "little") if len(text) <= SHORT else b""
            needles.append((text, encoding, text.encode(encoding), lines, length))
    found = {text: [] for text in texts}
    fd = os.open(f"/proc/{pid}/mem", os.O_RDONLY)
    try:
        for start, end, name in regions(pid):
            try:
                data = os.pread(fd, end - start, start)
            except OSError:
                continue
            for text, encoding, needle, lines, length in needles:
                at = data.find(needle)
                while at >= 0:
                    if at >= len(length) and data.startswith(length, at - len(length)) and not any(
                            at >= offset and data.startswith(line, at - offset) for line, offset in lines):
                        context = data[max(0, at - 48) : at + len(needle) + 48]
                        found[text].append((start + at, name, encoding, context))
                    at = data.find(needle, at + 1)
    finally:
        os.close(fd)
    return found


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    demo_program, gateway_program, script = sys.argv[1:4]
    limits = {}
    for item in sys.argv[4:]:
        text, _, most = item.rpartition("=")
        limits[text] = int(most)

    with open(script) as f:
        script_text = f.read()
    options = shlex.split(" ".join(re.findall(r"^# demo: (.*)$", script_text, re.M)))
    gateway_options, demo_options = [], []
    while options:
        option = options.pop(0)
        if option == "--scenario":
            gateway_options += [option, options.pop(0)]
        else:
            demo_options.append(option)

    deadline = time.monotonic() + BOUND
    # The gateway program keeps its card key under XDG_CONFIG_HOME: a folder of this run's, not the
    # user's.
    config = tempfile.TemporaryDirectory(prefix="korvanta-secrets-config-")
    gateway = subprocess.Popen([gateway_program, *gateway_options], stdout=subprocess.PIPE, text=True,
                               env={**os.environ, "XDG_CONFIG_HOME": config.name})
    demo = None
    try:
        started = {}
        for _ in range(3):
            key, _, value = gateway.stdout.readline().strip().partition(" ")
            started[key] = value
        if not all(started.get(k) for k in ("origin", "ca-file", "card-key")):
            print(f"secrets-in-memory: the gateway did not start: {started}")
            return 1
        demo = subprocess.Popen(
            [demo_program, "--origin", started["origin"], "--ca", started["ca-file"], "--public-key",
             started["card-key"], "--action-timeout", "180", *demo_options, "--script", script, "--hold"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines, seen = queue.Queue(), []
        threading.Thread(target=lines_of, args=(demo.stdout, lines), daemon=True).start()
        held = read_until(lines, r"^HELD \d+$", seen, deadline)
        if not held:
            print("\n".join(seen))
            print("secrets-in-memory: the demo never held after its run")
            return 1
        if not any(line.startswith("RESULT ") for line in seen):
            print("\n".join(seen))
            print("secrets-in-memory: the demo printed no RESULT")
            return 1
        found = scan(demo.pid, list(limits), script_text.splitlines())
        demo.stdin.close()
        status = demo.wait(timeout=max(1, deadline - time.monotonic()))
        failed = False
        for text, most in limits.items():
            copies = found[text]
            print(f"{text!r}: {len(copies)} cop{'y' if len(copies) == 1 else 'ies'} (at most {most})")
            if len(copies) > most:
                failed = True
                for address, name, encoding, context in copies:
                    print(f"  {address:#x} {name or '[anonymous]'} {encoding}: {context!r}")
        if status != 0:
            print("\n".join(seen))
            print(f"secrets-in-memory: the demo ended with status {status}")
            return 1
        return 1 if failed else 0
    finally:
        if demo and demo.poll() is None:
            demo.kill()
            demo.wait()
        gateway.send_signal(signal.SIGTERM)
        try:
            gateway.wait(timeout=30)
        except subprocess.TimeoutExpired:
            gateway.kill()
            gateway.wait()
        config.cleanup()


if __name__ == "__main__":
    sys.exit(main())
