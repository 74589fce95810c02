#!/usr/bin/python3
"""Draws the user guide's pictures (docs/guide.md) with the project's own tools.

For each of the nine algorithms: its panel, as vexil-screenshot paints slot A running it, and a
plot of what it does to a click, from vexil-render's output: the wet signal of slot A alone at
the algorithm's default settings (Dry at 0, slot B off, in series) over time, and its spectrum. Also the
centre column and the setup overlay. Run by scripts/make-guide-pictures.sh, which builds the
tools first:

    make_guide_pictures.py --render PATH --screenshot PATH --out FOLDER

It needs Debian's python3-matplotlib and python3-numpy, for /usr/bin/python3.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import wave

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after choosing the file-only backend)
import numpy as np  # noqa: E402

RATE = 48000
# Index, name in the editor, and the file name the guide uses.
ALGORITHMS = [
    (0, "Digital", "digital"),
    (1, "BBD", "bbd"),
    (2, "Reelio", "reelio"),
    (3, "Dual Reelio", "dual-reelio"),
    (4, "Granular", "granular"),
    (5, "Multitap", "multitap"),
    (6, "Band", "band"),
    (7, "Lo-Fi", "lo-fi"),
    (8, "Swell", "swell"),
]
SHOWN_SECONDS = 1.2
TAIL_SECONDS = 2.0
PLOT_SIZE_INCHES = (8.0, 2.6)
PLOT_DPI = 90
INK = "#1b2a3a"
GOLD = "#b8962e"


def write_click(path):
    """A stereo 16-bit WAV: one full-scale sample on both channels, then 0.1 s of silence."""
    frames = np.zeros((RATE // 10, 2), dtype="<i2")
    frames[0, :] = 32767
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def read_float_wav(path):
    """vexil-render's output (32-bit float WAV) as an array of frames by channels."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    position, channels, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = struct.unpack("<4sI", data[position:position + 8])
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's tag
                tag = struct.unpack("<H", body[24:26])[0]
            if tag != 3 or bits != 32 or rate != RATE:
                raise ValueError(path + ": expected 32-bit float at %d Hz" % RATE)
        elif chunk == b"data":
            samples = np.frombuffer(body, dtype="<f4")
        position += 8 + size + (size & 1)
    if channels is None or samples is None:
        raise ValueError(path + " has no format or no data")
    return samples.reshape(-1, channels)


def smoothed_spectrum(signal):
    """Level in dB over 1/6-octave bands from 40 Hz to 20 kHz, relative to the loudest band.

    The power is averaged over Hann windows of 4096 samples (85 ms, less than the default echo
    spacing), so it shows the colour of the repeats rather than the comb their spacing makes.
    """
    size, hop = 4096, 2048
    window = np.hanning(size)
    segments = [signal[i:i + size] * window for i in range(0, len(signal) - size + 1, hop)]
    power = np.mean([np.abs(np.fft.rfft(s)) ** 2 for s in segments], axis=0)
    freqs = np.fft.rfftfreq(size, 1.0 / RATE)
    centres = 40.0 * 2.0 ** (np.arange(0, 54) / 6.0)
    levels = []
    for c in centres:
        band = (freqs >= c * 2 ** (-1 / 12)) & (freqs < c * 2 ** (1 / 12))
        if not band.any():  # below ~100 Hz a band can fall between two bins: take the nearest
            band = np.abs(freqs - c) == np.abs(freqs - c).min()
        levels.append(power[band].mean())
    levels = np.array(levels)
    levels = 10.0 * np.log10(np.maximum(levels / max(levels.max(), 1e-30), 1e-9))
    return centres, levels


def plot_response(wet, name, path):
    figure, (timeline, spectrum) = plt.subplots(1, 2, figsize=PLOT_SIZE_INCHES, dpi=PLOT_DPI,
                                                gridspec_kw={"width_ratios": [3, 2]})
    shown = wet[: int(SHOWN_SECONDS * RATE)]
    t = np.arange(len(shown)) / RATE
    timeline.plot(t, shown[:, 0], color=INK, linewidth=0.7, label="left")
    timeline.plot(t, shown[:, 1], color=GOLD, linewidth=0.7, alpha=0.8, label="right")
    timeline.set_xlim(0, SHOWN_SECONDS)
    timeline.set_xlabel("time (s)")
    timeline.set_ylabel("wet output")
    timeline.set_title(name + ": a click, slot A wet only", fontsize=10)
    timeline.legend(loc="upper right", fontsize=8, frameon=False)
    for channel, colour in ((0, INK), (1, GOLD)):
        centres, levels = smoothed_spectrum(wet[:, channel])
        spectrum.semilogx(centres, levels, color=colour, linewidth=1.2)
    spectrum.set_xlim(40, 20000)
    spectrum.set_ylim(-60, 3)
    spectrum.set_xlabel("frequency (Hz)")
    spectrum.set_ylabel("level (dB)")
    spectrum.set_title("spectrum of the repeats, 1/6 octave", fontsize=10)
    for axes in (timeline, spectrum):
        axes.grid(True, color="#dddddd", linewidth=0.5)
        axes.tick_params(labelsize=8)
    figure.tight_layout()
    # No software version or date in the file, so a redraw of the same picture is the same file.
    figure.savefig(path, metadata={"Software": None})
    plt.close(figure)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit("make_guide_pictures: %s failed:\n%s" % (" ".join(command), result.stderr))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--render", required=True, help="the vexil-render program")
    parser.add_argument("--screenshot", required=True, help="the vexil-screenshot program")
    parser.add_argument("--out", required=True, help="the folder the pictures go into")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    written = []
    with tempfile.TemporaryDirectory() as scratch:
        click = os.path.join(scratch, "click.wav")
        write_click(click)
        for index, name, slug in ALGORITHMS:
            algo = "a_algo=%d" % index
            panel = os.path.join(args.out, "panel-%s.png" % slug)
            run([args.screenshot, "--set", algo, "--part", "panelA", panel])
            wet = os.path.join(scratch, slug + ".wav")
            # Series routing with slot B off passes slot A's output alone; Dry 0 leaves its echoes.
            run([args.render, "--set", algo, "--set", "a_dry=0", "--set", "b_enable=0", "--set", "routing=1",
                 "--tail", str(TAIL_SECONDS), click, wet])
            response = os.path.join(args.out, "response-%s.png" % slug)
            plot_response(read_float_wav(wet), name, response)
            written += [panel, response]
        for part, extra in (("centre", ["--part", "centre"]), ("setup", ["--overlay"])):
            path = os.path.join(args.out, part + ".png")
            run([args.screenshot] + extra + [path])
            written.append(path)
    for path in written:
        print(path)


if __name__ == "__main__":
    main()
