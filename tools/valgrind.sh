#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause
#
# Runs the whole test suite under valgrind's memcheck and reports the errors (and the definite
# leaks) whose stacks go through our own code: the sources of directory-plugin/ and
# application-plugin/. Errors met only in Qt, KDE Frameworks or the system are counted, not
# shown. Exits non-zero when one of ours is found. Slow: the tests run many times slower.
#   bash tools/valgrind.sh [build folder, default build-valgrind] [ctest name regex]
# Each test's valgrind logs stay in <build folder>/valgrind/.
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=${1:-build-valgrind}
filter=${2:-.}

source tools/packages.sh
install_packages "${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}" valgrind python3

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)"

python3 - "$source_dir" "$build_dir" "$filter" <<'EOF'
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

source_dir, build_dir, name_filter = sys.argv[1], os.path.abspath(sys.argv[2]), re.compile(sys.argv[3])
log_dir = os.path.join(build_dir, "valgrind")
os.makedirs(log_dir, exist_ok=True)
ours = (os.sep + "directory-plugin" + os.sep, os.sep + "application-plugin" + os.sep)

# The test commands as ctest runs them, with their folders, timeouts and environments.
listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, check=True,
                                    capture_output=True, text=True).stdout)

valgrind = [
    "valgrind", "--tool=memcheck", "--num-callers=50", "--fullpath-after=",
    "--leak-check=full", "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
    # The programs that tests start: children that run our code are followed, the session
    # bus, KIO's workers, the recorder's shell and cmake are not.
    "--trace-children=yes",
    "--suppressions=" + os.path.join(source_dir, "autotests", "sanitizers", "valgrind.supp"),
    "--trace-children-skip=*/dbus-daemon,*/kioslave5,*/kioworker,*/kioexec,*/kdeinit5,*/sh,*/bash,*/dash,*.sh,*/cmake,*/xdg-*",
]

def command_of(test):
    command = test["command"]
    for i, part in enumerate(command):
        # A test run under its own session bus: valgrind goes after dbus-run-session's "--".
        if os.path.basename(part) == "dbus-run-session" and "--" in command[i:]:
            split = command.index("--", i) + 1
            return command[:split], command[split:]
    return [], command

def run(test):
    name = test["name"]
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    prefix, program = command_of(test)
    log = os.path.join(log_dir, name + ".%p.log")
    for old in os.listdir(log_dir):
        if old.startswith(name + "."):
            os.remove(os.path.join(log_dir, old))
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        key, _, value = item.partition("=")
        env[key] = value
    # QML's JIT writes code at run time, which memcheck follows poorly: interpret instead.
    env["QV4_FORCE_INTERPRETER"] = "1"
    # QTest ends a test function after five minutes; under valgrind some need longer.
    env["QTEST_FUNCTION_TIMEOUT"] = "3600000"
    timeout = float(props.get("TIMEOUT", 1500)) * 25
    start = time.time()
    try:
        result = subprocess.run(prefix + valgrind + ["--log-file=" + log] + program,
                                cwd=props.get("WORKING_DIRECTORY", build_dir), env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        outcome = "passed" if result.returncode == 0 else "failed (%d)" % result.returncode
    except subprocess.TimeoutExpired:
        outcome = "timed out"
    return name, outcome, time.time() - start

error_start = re.compile(r"^==\d+== (\S.*)$")
frame = re.compile(r"^==\d+==    (?:at|by) 0x[0-9A-F]+: (.*)$")

def errors_in(path):
    """The error records of one valgrind log: (kind, frames)."""
    records, current = [], None
    with open(path, errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            match = frame.match(line)
            if match and current is not None:
                current[1].append(match.group(1))
                continue
            if re.match(r"^==\d+== $", line):
                if current and current[1]:
                    records.append(current)
                current = None
                continue
            match = error_start.match(line)
            if match and current is None:
                text = match.group(1)
                if (text.startswith(("Invalid ", "Conditional jump", "Use of uninitialised", "Syscall param",
                                     "Mismatched free", "Source and destination overlap", "Argument "))
                        or "definitely lost" in text):
                    current = (text, [])
    if current and current[1]:
        records.append(current)
    return records

tests = [t for t in listing["tests"] if name_filter.search(t["name"])]
started = time.time()
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
    outcomes = list(pool.map(run, tests))

total = 0
seen = {}
print()
for name, outcome, seconds in outcomes:
    logs = [os.path.join(log_dir, f) for f in sorted(os.listdir(log_dir)) if f.startswith(name + ".")]
    records = [r for path in logs for r in errors_in(path)]
    mine = [r for r in records if any(o in f for f in r[1] for o in ours)]
    total += len(records)
    for kind, frames in mine:
        key = (re.sub(r"[0-9,]+ bytes", "N bytes", re.sub(r"loss record [0-9,]+ of [0-9,]+", "", kind)),
               tuple(re.sub(r"^0x[0-9A-F]+: ", "", f) for f in frames[:12]))
        seen.setdefault(key, set()).add(name)
    print("%-28s %-12s %6.0f s  %3d errors, %d through our code" % (name, outcome, seconds, len(records), len(mine)))

print("\n%d tests in %.0f s; %d valgrind errors in all, %d distinct through our code"
      % (len(outcomes), time.time() - started, total, len(seen)))
for (kind, frames), names in seen.items():
    print("\n%s  (in %s)" % (kind, ", ".join(sorted(names))))
    for f in frames:
        print("    " + f)
print("\nThe logs are in " + log_dir)
sys.exit(1 if seen else 0)
EOF
