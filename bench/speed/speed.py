#!/usr/bin/env python3
"""Whole-process speed and memory of the speak command beside espeak-ng and
flite kal16, in one run, each process pinned to one core.

For each engine and text length it writes the text to a WAV file several
times and reports the median wall time, the audio's length over that time
(times real time), the peak resident memory, and each figure as a ratio to
flite kal16 at 16000 samples per second. A one-word text measures start-up;
for our speak command it also gives the median time from starting the
process to the first block of samples written to its WAV file (its
--first-sample-clock report).

  bench/speed/speed.py [--build build/default] [--runs 7] [--core 2] [--words 200,2000,20000]
      [--before LANGUAGE.prl]

--before adds our speak command with another language file (the rules as
they were before a change, say) as the engines "before 16000" and "before
22050".
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def make_text(words, seed=470):
    """Ordinary sentences, shuffled and repeated to the wanted length."""
    source = os.path.join(ROOT, "bench", "speed", "text.txt")
    with open(source, encoding="utf-8") as f:
        sentences = [s.strip() for s in f if s.strip()]
    rng = random.Random(seed)
    out, count = [], 0
    while count < words:
        s = rng.choice(sentences)
        out.append(s)
        count += len(s.split())
    return " ".join(out)


def run_once(command, core, tmp):
    """Runs `command` on one core; returns (wall seconds, peak KiB). The peak
    comes from GNU time, whose own small process is what the command's
    process starts from (a fork of this script would count its memory)."""
    report = os.path.join(tmp, "time.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "taskset", "-c", str(core)] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError("failed: " + " ".join(command))
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return wall, peak


def first_sample_ms(command, core, runs, tmp):
    """Median milliseconds from just before the process is started (this
    process pinned to the core, so the child starts there) to the first
    block of samples written to the WAV file, as the speak command's
    --first-sample-clock reports it. `command(out)` gives the command line
    that writes to `out`. Each run writes a new file, removed after the run:
    emptying the file the run before wrote would wait for the system to
    finish writing that one to disk (ext4 writes a file emptied and written
    again out at its close), a wait that belongs to neither run."""
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {core})
    times = []
    report = tempfile.NamedTemporaryFile(mode="w+", prefix="prl-first-")
    try:
        for run in range(runs):
            out = os.path.join(tmp, f"first{run}.wav")
            argv = command(out) + ["--first-sample-clock"]
            report.seek(0)
            report.truncate()
            actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_DUP2, report.fileno(), 2)]
            # posix_spawn starts the process without copying this one first.
            start = time.monotonic_ns()
            pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
            _, status = os.waitpid(pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                raise RuntimeError("failed: " + " ".join(argv))
            os.remove(out)
            report.seek(0)
            line = next(l for l in report.read().splitlines() if "first sample at" in l)
            times.append((int(line.split()[-2]) - start) / 1e6)
    finally:
        os.sched_setaffinity(0, before)
        report.close()
    return statistics.median(times)


def audio_seconds(path):
    with wave.open(path) as w:
        return w.getnframes() / w.getframerate()


def engines(build, before=None):
    lang = os.path.join(build, "languages", "en-us", "en-us.prl")
    speak = os.path.join(build, "tools", "speak", "prl-speak")
    found = []
    if os.path.exists(speak):
        found.append(("ours 16000", lambda t, o: [speak, "-l", lang, "-r", "16000", "-f", t, "-o", o]))
        found.append(("ours 22050", lambda t, o: [speak, "-l", lang, "-r", "22050", "-f", t, "-o", o]))
        if before:
            found.append(("before 16000", lambda t, o: [speak, "-l", before, "-r", "16000", "-f", t, "-o", o]))
            found.append(("before 22050", lambda t, o: [speak, "-l", before, "-r", "22050", "-f", t, "-o", o]))
    if shutil.which("flite"):
        found.append(("flite kal16", lambda t, o: ["flite", "-voice", "kal16", "-f", t, "-o", o]))
    if shutil.which("espeak-ng"):
        found.append(("espeak-ng", lambda t, o: ["espeak-ng", "-f", t, "-w", o]))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--core", type=int, default=2)
    ap.add_argument("--words", default="200,2000,20000")
    ap.add_argument("--before", help="another language file for our speak command, shown beside ours")
    args = ap.parse_args()
    if not shutil.which("taskset") or not os.path.exists("/usr/bin/time"):
        sys.exit("speed.py: taskset (util-linux) and GNU time (package time) are needed")

    tmp = tempfile.mkdtemp(prefix="prl-speed-")
    rows = []
    firsts = []
    try:
        lengths = [1] + [int(w) for w in args.words.split(",") if int(w) != 1]
        for words in lengths:
            text = os.path.join(tmp, f"text{words}.txt")
            with open(text, "w", encoding="utf-8") as f:
                f.write("Hello." if words == 1 else make_text(words))
            runs = args.runs if words <= 2000 else max(3, args.runs // 2)
            if words == 1:
                runs = 3 * args.runs
            for name, command in engines(args.build, args.before):
                out = os.path.join(tmp, "out.wav")
                walls, peaks = [], []
                for _ in range(runs):
                    wall, peak = run_once(command(text, out), args.core, tmp)
                    walls.append(wall)
                    peaks.append(peak)
                wall = statistics.median(walls)
                audio = audio_seconds(out)
                rows.append((words, name, wall, audio / wall, max(peaks)))
                if words == 1 and not name.startswith(("flite", "espeak")):
                    firsts.append((name, first_sample_ms(lambda o: command(text, o), args.core, runs, tmp)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    print(f"{'words':>6} {'engine':<12} {'wall ms':>9} {'x real time':>12} {'peak MiB':>9} {'speed/flite':>12} {'mem/flite':>10}")
    for words, name, wall, xrt, peak in rows:
        ref = next((r for r in rows if r[0] == words and r[1] == "flite kal16"), None)
        speed = f"{xrt / ref[3]:.2f}" if ref else "-"
        mem = f"{peak / ref[4]:.2f}" if ref else "-"
        print(f"{words:>6} {name:<12} {wall * 1000:>9.1f} {xrt:>12.0f} {peak / 1024:>9.1f} {speed:>12} {mem:>10}")
    for name, ms in firsts:
        print(f"first sample, one word, {name}: {ms:.2f} ms after the process was started")


if __name__ == "__main__":
    main()
