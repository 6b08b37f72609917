#!/usr/bin/env python3
"""Standing mutation check: does the test suite notice a change of behaviour?

Each entry of the list (tools/mutate/mutations.txt by default) names a source
file, an exact piece of its text and a replacement.  The tool applies one entry
at a time to a copy of the tree, builds that copy incrementally, runs the test
suite until its first failing test and puts the text back.  An entry is

  caught    some test failed (the first one is named),
  survived  every test passed: a gap in the suite, unless the entry explains
            why no player, file or demo can see it ("why:"),
  stale     its text is no longer in the file, or is there more than once:
            the code moved under it and the entry needs mending,
  no-build  the changed tree does not compile: the entry needs mending,
  timeout   the suite ran past the time limit (counted as caught: a change
            that makes a game hang is one a player sees).

Several entries run side by side, each in a copy of its own under the work
folder (build-mutation/ by default), so a copy's build only redoes what the
entry touched.  Every entry keeps its build and test output in
WORK/logs/ID.log; WORK/results.txt holds the last result of every entry run.

  tools/mutate/mutate.py                  run every entry, 3 at a time
  tools/mutate/mutate.py -j 2 doors-      run the entries whose id matches
  tools/mutate/mutate.py --check          only report stale entries
  tools/mutate/mutate.py --list           print the entries by area
  tools/mutate/mutate.py --summary        print the results kept from earlier runs

The list's format: "area: NAME" starts an area; an entry is a group of
"key: value" lines ended by a blank line, with the keys id, file, from, to,
sees (what a player would see), and optionally tests and why.  tests is a
regex of test source names ("doors_move|render_pushwall"): those programs
are built and run first, and only when they all pass is the whole tree
built and the whole suite run; a "tests:" line right after an area line
holds for all its entries.  why is the reason a survivor cannot be seen.  In from and to, "\\n" stands for a line break
and "\\\\" for a backslash; everything else is taken exactly.  Lines starting
with "#" are comments.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
KEYS = ("id", "file", "from", "to", "sees", "tests", "why")


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_list(path):
    entries = []
    area = None
    area_tests = None
    entry = None
    problems = []

    def close(lineno):
        nonlocal entry
        if entry is None:
            return
        for key in ("id", "file", "from", "to", "sees"):
            if key not in entry:
                problems.append("%s:%d: entry %s has no %s" % (path, lineno, entry.get("id", "?"), key))
        entries.append(entry)
        entry = None

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for lineno, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        if not line.strip():
            close(lineno)
            continue
        key, sep, value = line.partition(": ")
        if not sep and line.endswith(":"):
            key, value = line[:-1], ""
        elif not sep:
            problems.append("%s:%d: not a key: value line" % (path, lineno))
            continue
        if key == "area":
            close(lineno)
            area = value.strip()
            area_tests = None
            continue
        if key == "tests" and entry is None:
            area_tests = value
            continue
        if key not in KEYS:
            problems.append("%s:%d: unknown key %r" % (path, lineno, key))
            continue
        if entry is None:
            entry = {"area": area, "line": lineno}
            if area_tests:
                entry["tests"] = area_tests
        elif key == "tests" and entry.get("tests") == area_tests:
            del entry["tests"]
        if key in entry:
            problems.append("%s:%d: %s given twice" % (path, lineno, key))
        entry[key] = unescape(value) if key in ("from", "to") else value
    close(len(lines))
    seen = set()
    for e in entries:
        if e.get("id") in seen:
            problems.append("%s:%d: id %s used twice" % (path, e["line"], e["id"]))
        seen.add(e.get("id"))
        if e.get("from") == e.get("to"):
            problems.append("%s:%d: %s changes nothing" % (path, e["line"], e.get("id")))
        if e.get("area") is None:
            problems.append("%s:%d: %s has no area" % (path, e["line"], e.get("id")))
    return entries, problems


def staleness(tree, entry):
    """None if the entry's text is in its file exactly once, else the reason."""
    path = os.path.join(tree, entry["file"])
    if not os.path.isfile(path):
        return "file %s not found" % entry["file"]
    with open(path, encoding="utf-8") as f:
        count = f.read().count(entry["from"])
    if count == 0:
        return "text not found in %s" % entry["file"]
    if count > 1:
        return "text found %d times in %s" % (count, entry["file"])
    return None


def skipped(rel):
    top = rel.split(os.sep)[0]
    return top.startswith("build") or top in (".git", "data")


def mirror(src, dst):
    """Makes dst hold the files of src.  Only files whose contents differ are
    written (and get the present time), so the copy's build redoes no more
    than what changed."""
    copied = removed = 0
    created = []
    wanted = set()
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        dirs[:] = [d for d in dirs if not skipped(os.path.normpath(os.path.join(rel, d)))]
        os.makedirs(os.path.join(dst, rel), exist_ok=True)
        for name in files:
            relname = os.path.normpath(os.path.join(rel, name))
            wanted.add(relname)
            a, b = os.path.join(src, relname), os.path.join(dst, relname)
            with open(a, "rb") as f:
                data = f.read()
            if os.path.exists(b):
                with open(b, "rb") as f:
                    if f.read() == data:
                        continue
            elif not created:
                created.append(relname)
            if name == "CMakeLists.txt" and not created:
                created.append(relname)
            with open(b, "wb") as f:
                f.write(data)
            shutil.copymode(a, b)
            copied += 1
    for root, dirs, files in os.walk(dst):
        rel = os.path.relpath(root, dst)
        dirs[:] = [d for d in dirs if not skipped(os.path.normpath(os.path.join(rel, d)))]
        for name in files:
            relname = os.path.normpath(os.path.join(rel, name))
            if relname not in wanted:
                os.remove(os.path.join(dst, relname))
                removed += 1
    return copied, removed, bool(created) or removed > 0


def run(cmd, log, cwd=None, timeout=None):
    log.write("$ %s\n" % " ".join(cmd))
    log.flush()
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout, text=True, errors="replace")
    except subprocess.TimeoutExpired as e:
        out = e.stdout or ""
        if isinstance(out, bytes):
            out = out.decode(errors="replace")
        log.write(out + "\n[timed out after %ss]\n" % timeout)
        return None, out
    log.write(p.stdout)
    log.flush()
    return p.returncode, p.stdout


class Slot:
    """One copy of the tree with a build folder of its own."""

    def __init__(self, work, index, args):
        self.root = os.path.join(work, "slot-%d" % index)
        self.src = os.path.join(self.root, "src")
        self.build = os.path.join(self.root, "build")
        self.args = args
        # Files put back after a change whose objects may still hold it; they
        # are touched after every copy so that the next build compiles them.
        self.dirty_path = os.path.join(self.root, "dirty.txt")

    def dirty(self):
        if not os.path.exists(self.dirty_path):
            return []
        with open(self.dirty_path, encoding="utf-8") as f:
            return [line.strip() for line in f if line.strip()]

    def set_dirty(self, files):
        with open(self.dirty_path, "w", encoding="utf-8") as f:
            f.write("".join(name + "\n" for name in sorted(set(files))))

    def sync(self, log):
        os.makedirs(self.src, exist_ok=True)
        copied, removed, reconfigure = mirror(TOP, self.src)
        log.write("copied %d files, removed %d\n" % (copied, removed))
        now = time.time() + 1
        for name in self.dirty():
            if os.path.exists(os.path.join(self.src, name)):
                os.utime(os.path.join(self.src, name), (now, now))
        # Files that came or went (or a changed build script) change the
        # targets: the build folder is configured again.
        if reconfigure or not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            code, _ = run(["cmake", "-S", self.src, "-B", self.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                           "-DKORVATH_BENCH=OFF"], log)
            if code != 0:
                raise RuntimeError("cmake failed, see the log")

    def build_tree(self, log):
        code, _ = run(["cmake", "--build", self.build, "-j%d" % self.args.build_jobs], log)
        return code == 0

    def likely_tests(self, regex, log):
        """Builds only the test programs whose source name matches regex and
        runs their cases: most changes are caught there, long before the
        whole tree is linked again."""
        tests = os.path.join(self.src, "tests")
        bases = sorted(n[:-4] for n in os.listdir(tests) if n.endswith("_test.cpp") and re.search(regex, n[:-4]))
        if not bases:
            return "passed", ""
        targets = [b + "_" + form for b in bases for form in ("hv", "kvd")]
        code, _ = run(["cmake", "--build", self.build, "-j%d" % self.args.build_jobs, "--target"] + targets, log)
        if code != 0:
            return "no-build", "see the log"
        numbers = [str(i) for i, exe in self.test_programs() if os.path.basename(exe) in targets]
        if not numbers:
            return "passed", ""
        return self.ctest(log, numbers=numbers)

    def test_programs(self):
        """(ctest number, program) of every test case."""
        p = subprocess.run(["ctest", "--test-dir", self.build, "--show-only=json-v1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
        try:
            info = json.loads(p.stdout)
        except ValueError:
            return []
        return [(i + 1, t.get("command", [""])[0]) for i, t in enumerate(info.get("tests", []))]

    def ctest(self, log, regex=None, numbers=None):
        # A test that fails is run once more: one that passes then was upset by
        # the load on the machine, not by the change.
        cmd = ["ctest", "--test-dir", self.build, "--stop-on-failure", "-j%d" % self.args.test_jobs,
               "--timeout", str(self.args.test_timeout), "--output-on-failure", "--repeat", "until-pass:2"]
        if regex:
            cmd += ["-R", regex]
        if numbers:
            cmd += ["-I", "0,0,0," + ",".join(numbers)]
        code, out = run(cmd, log, timeout=self.args.suite_timeout)
        if code is None:
            return "timeout", "suite ran past %ss" % self.args.suite_timeout
        if code == 0:
            return "passed", ""
        failed = re.findall(r"^\s*\d+ - (.+?) \(([^()]*)\)\s*$", out, re.M)
        if failed:
            return "caught", failed[0][0] + ("" if failed[0][1] == "Failed" else " (%s)" % failed[0][1])
        if "No tests were found" in out:
            return "passed", ""
        return "caught", "ctest exit %d" % code

    def try_entry(self, entry, log):
        # Tests written while a run goes on count for the entries after them.
        self.sync(log)
        path = os.path.join(self.src, entry["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        stat = os.stat(path)
        reason = staleness(self.src, entry)
        if reason:
            return "stale", reason
        self.set_dirty(self.dirty() + [entry["file"]])
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(entry["from"], entry["to"], 1))
            if entry.get("tests"):
                result, detail = self.likely_tests(entry["tests"], log)
                if result in ("caught", "timeout", "no-build"):
                    return result, detail
            if not self.build_tree(log):
                return "no-build", "see the log"
            self.set_dirty([entry["file"]])
            return self.ctest(log)
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
            # Newer than the object built from the changed text, so the next
            # build compiles the file again (a cache hit) rather than keeping it.
            now = time.time()
            os.utime(path, (max(now, stat.st_atime), max(now, stat.st_mtime + 1)))


def read_results(path):
    results = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) >= 3:
                    results[parts[0]] = (parts[1], parts[2])
    return results


def write_results(path, results):
    with open(path + ".new", "w", encoding="utf-8") as f:
        for key in sorted(results):
            f.write("%s\t%s\t%s\n" % (key, results[key][0], results[key][1]))
    os.replace(path + ".new", path)


def summary(entries, results, out=sys.stdout):
    areas = {}
    for e in entries:
        areas.setdefault(e["area"], []).append(e)
    total = {"caught": 0, "survived": 0, "explained": 0, "stale": 0, "no-build": 0, "not run": 0}
    out.write("\n%-40s %6s %6s %6s %9s %6s %8s %7s\n" % ("area", "list", "caught", "surv.", "explained",
                                                      "stale", "no-build", "not run"))
    for area, group in areas.items():
        row = {k: 0 for k in total}
        for e in group:
            result = results.get(e["id"], ("not run", ""))[0]
            if result == "timeout":
                result = "caught"
            if result == "survived" and e.get("why"):
                result = "explained"
            row[result] = row.get(result, 0) + 1
        for k in total:
            total[k] += row[k]
        out.write("%-40s %6d %6d %6d %9d %6d %8d %7d\n" % (area[:40], len(group), row["caught"], row["survived"],
                                                          row["explained"], row["stale"], row["no-build"],
                                                          row["not run"]))
    n = len(entries)
    out.write("%-40s %6d %6d %6d %9d %6d %8d %7d\n" % ("all", n, total["caught"], total["survived"],
                                                      total["explained"], total["stale"], total["no-build"],
                                                      total["not run"]))
    if n:
        out.write("caught: %.1f %% of the list; survivors without a reason: %d\n"
                  % (100.0 * total["caught"] / n, total["survived"]))
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pattern", nargs="?", help="run only the entries whose id matches this regex")
    ap.add_argument("--list-file", default=os.path.join(HERE, "mutations.txt"))
    ap.add_argument("--work", default=os.path.join(TOP, "build-mutation"),
                    help="where the copies, logs and results go")
    ap.add_argument("-j", "--slots", type=int, default=3, help="entries run side by side")
    ap.add_argument("--build-jobs", type=int, default=2, help="compile jobs per copy")
    ap.add_argument("--test-jobs", type=int, default=2, help="tests run at once per copy")
    ap.add_argument("--test-timeout", type=int, default=120, help="seconds for one test")
    ap.add_argument("--suite-timeout", type=int, default=1800, help="seconds for the whole suite")
    ap.add_argument("--area", help="run only the entries of areas matching this regex")
    ap.add_argument("--only-unfinished", action="store_true",
                    help="skip entries whose kept result is caught or an explained survivor")
    ap.add_argument("--check", action="store_true", help="only report stale entries")
    ap.add_argument("--list", action="store_true", help="print the entries")
    ap.add_argument("--summary", action="store_true", help="print the kept results")
    args = ap.parse_args()

    entries, problems = parse_list(args.list_file)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 2
    os.makedirs(args.work, exist_ok=True)
    results_path = os.path.join(args.work, "results.txt")
    results = read_results(results_path)

    if args.list:
        for e in entries:
            print("%-28s %-30s %s" % (e["id"], e["area"][:30], e["sees"]))
        return 0
    if args.summary:
        for e in entries:
            r = results.get(e["id"])
            if r and r[0] not in ("caught", "timeout"):
                print("%-28s %-9s %s%s" % (e["id"], r[0], r[1], "  [why: %s]" % e["why"] if e.get("why") else ""))
        summary(entries, results)
        return 0

    chosen = [e for e in entries
              if (not args.pattern or re.search(args.pattern, e["id"]))
              and (not args.area or re.search(args.area, e["area"]))]
    if args.only_unfinished:
        chosen = [e for e in chosen
                  if results.get(e["id"], ("",))[0] not in ("caught", "timeout")
                  and not (results.get(e["id"], ("",))[0] == "survived" and e.get("why"))]

    stale = 0
    for e in chosen:
        reason = staleness(TOP, e)
        if reason:
            stale += 1
            print("%-28s stale     %s" % (e["id"], reason))
            results[e["id"]] = ("stale", reason)
    if args.check:
        write_results(results_path, results)
        return 1 if stale else 0
    todo = [e for e in chosen if not staleness(TOP, e)]

    logs = os.path.join(args.work, "logs")
    os.makedirs(logs, exist_ok=True)
    free = [Slot(args.work, i, args) for i in range(args.slots)]
    lock = threading.Lock()
    for slot in free:
        with open(os.path.join(logs, "slot-%d.sync.log" % free.index(slot)), "w") as log:
            slot.sync(log)
    print("%d entries, %d copies; logs in %s" % (len(todo), len(free), logs), flush=True)

    def work(entry):
        with lock:
            slot = free.pop()
        start = time.time()
        try:
            with open(os.path.join(logs, entry["id"] + ".log"), "w", encoding="utf-8") as log:
                log.write("%s: %s\n%s\n--- from\n%s\n--- to\n%s\n---\n" % (entry["id"], entry["sees"], entry["file"],
                                                                        entry["from"], entry["to"]))
                result, detail = slot.try_entry(entry, log)
                if result == "passed":
                    result = "survived"
                log.write("\nresult: %s %s\n" % (result, detail))
        finally:
            with lock:
                free.append(slot)
        with lock:
            results[entry["id"]] = (result, detail)
            write_results(results_path, results)
            note = "  (explained)" if result == "survived" and entry.get("why") else ""
            print("%-28s %-9s %s%s  [%ds]" % (entry["id"], result, detail, note, time.time() - start), flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.slots) as pool:
        for f in concurrent.futures.as_completed([pool.submit(work, e) for e in todo]):
            f.result()
    total = summary(entries, results)
    return 1 if total["survived"] or total["stale"] or total["no-build"] else 0


if __name__ == "__main__":
    sys.exit(main())
