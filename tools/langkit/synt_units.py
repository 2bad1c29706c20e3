"""The synthesizer's units for the language tools, read from
core/synth/synt_units.txt (the file the synthesizer's tables are made from).

    units = synt_units.load(path)
    units.freq_index(hz)            nearest frequency index
    units.freq_value(hz, base)      phoneme target of a frequency parameter
    units.band_value(width, at_hz)  phoneme target of a bandwidth parameter
    units.gain_value(index)         phoneme target of a gain parameter
"""

import math


def parse(text, where="units"):
    """The file's names and their values (numbers), in file order."""
    values = {}
    current = None
    for n, line in enumerate(text.splitlines(), 1):
        line = line.split("#", 1)[0]
        if not line.strip():
            continue
        words = line.split()
        if line[0] in " \t":
            if current is None:
                raise ValueError(f"{where}:{n}: values before the first name")
            values[current].extend(words)
            continue
        current = words[0]
        if current in values:
            raise ValueError(f"{where}:{n}: {current} given twice")
        values[current] = words[1:]
    out = {}
    for name, words in values.items():
        nums = [float(w) if "." in w else int(w) for w in words]
        if not nums:
            raise ValueError(f"{where}: {name} has no value")
        out[name] = nums if len(nums) > 1 else nums[0]
    return out


class Units:
    def __init__(self, values):
        self.v = values
        self.freq_scale = values["freq_scale"]
        self.bandwidth_steps = values["bandwidth_steps"]

    def __getitem__(self, name):
        return self.v[name]

    def freq_index(self, hz):
        """The index whose frequency is nearest to hz on a log scale."""
        scale = self.freq_scale
        return min(range(len(scale)), key=lambda k: abs(math.log(scale[k] / hz)))

    def freq_value(self, hz, base):
        """Target value of a frequency parameter whose base index is `base`."""
        return self.v["freq_value_per_index"] * (self.freq_index(hz) - base)

    def natural_bandwidth(self, hz):
        share, floor = self.v["natural_bandwidth_share"], self.v["natural_bandwidth_floor"]
        return math.sqrt((hz * share) ** 2 + floor * floor)

    def band_index(self, width, at_hz):
        """The bandwidth step nearest to what a total bandwidth `width` adds
        to the natural bandwidth at at_hz."""
        add = width - self.natural_bandwidth(at_hz)
        steps = self.bandwidth_steps
        return min(range(len(steps)), key=lambda i: abs(steps[i] - add))

    def band_value(self, width, at_hz):
        return self.v["bandwidth_value_per_index"] * self.band_index(width, at_hz)

    def gain_value(self, index):
        if not 0 <= index < self.v["gain_indices"]:
            raise ValueError(f"gain index {index} is outside 0-{self.v['gain_indices'] - 1}")
        return self.v["gain_value_per_index"] * index


def load(path):
    with open(path, encoding="ascii") as f:
        return Units(parse(f.read(), path))
