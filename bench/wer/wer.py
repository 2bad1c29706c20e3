#!/usr/bin/env python3
"""Intelligibility of the American English voice against other synthesizers,
as the word error rate of a speech recognizer on two sets of ordinary
sentences: tune.txt, the set the voice may be tuned on, and check.txt, a set
never tuned on (its figure is the one to report).

Each sentence is spoken by every voice, resampled to 16000 samples per
second, mono, 16 bits (sox -R, so that runs repeat), and transcribed by
pocketsphinx_continuous with its US English model. The word error rate is
the word-level edit distance between sentence and transcription over the
number of words of the sentences, with case and punctuation folded.

    bench/wer/wer.py [-v] [--keep DIR] [--voices ours,espeak-ng,...] [--sets tune,check]

Voices: ours, espeak-ng (en-us), espeak-ng-klatt (en-us+klatt), flite-kal16,
flite-kal, flite-slt; all are spoken and transcribed in the same run.

-v prints every sentence's transcription per voice.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MODEL = "/usr/share/pocketsphinx/model/en-us"


def speak_ours(build):
    def run(text, wav):
        subprocess.run([os.path.join(build, "tools/speak/prl-speak"),
                        "-l", os.path.join(build, "languages/en-us/en-us.prl"),
                        "-r", "16000", "-o", wav, text], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return run


def speak_espeak(voice):
    def run(text, wav):
        subprocess.run(["espeak-ng", "-v", voice, "-w", wav, text], check=True)
    return run


def speak_flite(voice):
    def run(text, wav):
        subprocess.run(["flite", "-voice", voice, "-t", text, "-o", wav], check=True)
    return run


def words(text):
    return re.sub(r"[^a-z0-9' ]", " ", text.lower().replace("-", " ")).split()


def distance(ref, hyp):
    """Word-level edit distance (substitutions, insertions, deletions)."""
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            cur = min(row[j] + 1, row[j - 1] + 1, prev + (r != h))
            prev, row[j] = row[j], cur
    return row[len(hyp)]


def transcribe(wav):
    out = subprocess.run(["pocketsphinx_continuous",
                          "-hmm", os.path.join(MODEL, "en-us"),
                          "-lm", os.path.join(MODEL, "en-us.lm.bin"),
                          "-dict", os.path.join(MODEL, "cmudict-en-us.dict"),
                          "-infile", wav, "-logfn", "/dev/null"],
                         check=True, capture_output=True, text=True).stdout
    return " ".join(out.split())


def render(speak, text, raw, wav):
    """Speaks text into raw and resamples it into wav (16 kHz, mono, 16 bits)."""
    speak(text, raw)
    subprocess.run(["sox", "-R", "-V1", raw, "-r", "16000", "-c", "1", "-b", "16", wav], check=True)


def one(job):
    speak, text, raw, wav = job
    render(speak, text, raw, wav)
    return transcribe(wav)


def voice_table(build):
    return {"ours": speak_ours(build), "espeak-ng": speak_espeak("en-us"),
            "espeak-ng-klatt": speak_espeak("en-us+klatt"), "flite-kal16": speak_flite("kal16"),
            "flite-kal": speak_flite("kal"), "flite-slt": speak_flite("slt")}


def read_set(name):
    """The sentences of NAME.txt beside this script (blank lines and # comments skipped)."""
    with open(os.path.join(HERE, name + ".txt")) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-v", "--verbose", action="store_true", help="print every transcription")
    ap.add_argument("--keep", help="keep the 16 kHz WAV files in this folder")
    ap.add_argument("--voices", default="ours,espeak-ng,espeak-ng-klatt,flite-kal16")
    ap.add_argument("--build", default=os.path.join(ROOT, "build/default"))
    ap.add_argument("--sets", default="tune,check", help="sentence files (NAME.txt beside this script)")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()

    voices = voice_table(args.build)
    chosen = args.voices.split(",")
    for name in chosen:
        if name not in voices:
            sys.exit(f"unknown voice {name}; known: {', '.join(voices)}")
    sets = {name: read_set(name) for name in args.sets.split(",")}

    tmp = tempfile.TemporaryDirectory()
    keep = args.keep or tmp.name
    os.makedirs(keep, exist_ok=True)
    jobs = {}
    for name in chosen:
        for set_name, sentences in sets.items():
            for i, text in enumerate(sentences):
                raw = os.path.join(tmp.name, f"{name}-{set_name}-{i:03}.raw.wav")
                wav = os.path.join(keep, f"{name}-{set_name}-{i:03}.wav")
                jobs[(name, set_name, i)] = (voices[name], text, raw, wav)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        heard = dict(zip(jobs, pool.map(one, jobs.values())))

    for set_name, sentences in sets.items():
        total = sum(len(words(s)) for s in sentences)
        print(f"{set_name}: {len(sentences)} sentences, {total} words")
        for name in chosen:
            errors = exact = 0
            for i, text in enumerate(sentences):
                e = distance(words(text), words(heard[(name, set_name, i)]))
                errors += e
                exact += e == 0
                if args.verbose:
                    print(f"  {name:16} {i:3} {e:2}  {heard[(name, set_name, i)]}")
            print(f"  {name:16} WER {100.0 * errors / total:5.1f} %  ({errors} errors in {total} words, "
                  f"{exact} of {len(sentences)} sentences exact)")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
