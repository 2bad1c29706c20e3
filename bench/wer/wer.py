#!/usr/bin/env python3
"""Intelligibility of the American English voice against other synthesizers,
as the word error rate of a speech recognizer on the sentences of
sentences.txt.

Each sentence is spoken by every voice, resampled to 16000 samples per
second, mono, 16 bits (sox -R, so that runs repeat), and transcribed by
pocketsphinx_continuous with its US English model. The word error rate is
the word-level edit distance between sentence and transcription over the
number of words of the sentences, with case and punctuation folded.

    bench/wer/wer.py [-v] [--keep DIR] [--voices ours,espeak-ng,...]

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


def speak_espeak(text, wav):
    subprocess.run(["espeak-ng", "-v", "en-us", "-w", wav, text], check=True)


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


def one(job):
    speak, text, raw, wav = job
    speak(text, raw)
    subprocess.run(["sox", "-R", "-V1", raw, "-r", "16000", "-c", "1", "-b", "16", wav], check=True)
    return transcribe(wav)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("-v", "--verbose", action="store_true", help="print every transcription")
    ap.add_argument("--keep", help="keep the 16 kHz WAV files in this folder")
    ap.add_argument("--voices", default="ours,espeak-ng,flite-kal,flite-slt")
    ap.add_argument("--build", default=os.path.join(ROOT, "build/default"))
    ap.add_argument("--sentences", default=os.path.join(HERE, "sentences.txt"))
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()

    voices = {"ours": speak_ours(args.build), "espeak-ng": speak_espeak,
              "flite-kal": speak_flite("kal"), "flite-slt": speak_flite("slt")}
    chosen = args.voices.split(",")
    for name in chosen:
        if name not in voices:
            sys.exit(f"unknown voice {name}; known: {', '.join(voices)}")
    with open(args.sentences) as f:
        sentences = [line.strip() for line in f if line.strip()]

    tmp = tempfile.TemporaryDirectory()
    keep = args.keep or tmp.name
    os.makedirs(keep, exist_ok=True)
    jobs = {}
    for name in chosen:
        for i, text in enumerate(sentences):
            raw = os.path.join(tmp.name, f"{name}-{i:02}.raw.wav")
            wav = os.path.join(keep, f"{name}-{i:02}.wav")
            jobs[(name, i)] = (voices[name], text, raw, wav)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        heard = dict(zip(jobs, pool.map(one, jobs.values())))

    total = sum(len(words(s)) for s in sentences)
    for name in chosen:
        errors = 0
        for i, text in enumerate(sentences):
            e = distance(words(text), words(heard[(name, i)]))
            errors += e
            if args.verbose:
                print(f"{name:10} {i:2} {e:2}  {heard[(name, i)]}")
        print(f"{name:10} WER {100.0 * errors / total:5.1f} %  ({errors} errors in {total} words)")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
