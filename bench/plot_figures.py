#!/usr/bin/python3
"""Draws the plots of docs/performance.md from the benchmarks' own output in
bench/results/ (bench/run_figures.sh makes it):

    docs/perf-presses.png      CPU per press on photos of 12, 48 and 200 MP at fit, beside Pillow
    docs/perf-first-frame.png  launch to the first frame, beside Pillow decoding the same photos
    docs/perf-pile.png         a drag step and a Right key over a growing pile of parts
    docs/perf-memory.png       peak memory as the pile grows

    /usr/bin/python3 bench/plot_figures.py [RESULTS_DIR [DOCS_DIR]]

It needs matplotlib: scripts/install-deps.sh docs.
"""

import json
import re
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = Path(__file__).resolve().parent
RESULTS = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "results"
DOCS = Path(sys.argv[2]) if len(sys.argv) > 2 else HERE.parent / "docs"
WHERE = [("all", "all 8 CPUs"), ("two", "pinned to two cores")]
KEY_COLOURS = {"arrow": "tab:blue", "r": "tab:orange", "+/-": "tab:green", "b": "tab:red", "fill": "tab:purple"}
OURS, PEER = "tab:blue", "tab:gray"


def header(path):
    """The run's CPUs and date, from the first line run_figures.sh writes."""
    first = path.read_text().splitlines()[0]
    parts = [p.strip() for p in first.lstrip("# ").split("|")]
    return parts[2] if len(parts) > 2 else ""


def presses_plot():
    figure, axes = plt.subplots(1, 2, figsize=(11, 4.6), sharey=True)
    for axis, (where, title) in zip(axes, WHERE):
        data = json.loads((RESULTS / f"fit_presses-{where}.json").read_text())
        cases = [c for c in data["cases"] if c["where"] == "fit"]
        sizes = [c["width"] * c["height"] / 1e6 for c in cases]
        for key, colour in KEY_COLOURS.items():
            ours = [next(p["ours_ms"] for p in c["presses"] if p["press"] == key) for c in cases]
            peer = [next(p["pillow_ms"] for p in c["presses"] if p["press"] == key) for c in cases]
            axis.plot(sizes, ours, "o-", color=colour, label=f"{key}: Cobble-kit")
            axis.plot(sizes, peer, "s--", color=colour, alpha=0.6, label=f"{key}: Pillow")
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_xticks(sizes, [f"{c['width']} x {c['height']}\n{s:.1f} MP" for c, s in zip(cases, sizes)])
        axis.minorticks_off()
        axis.tick_params(axis="x", labelsize=8.5)
        axis.margins(x=0.12)
        axis.set_xlabel("photo, shown at about 540 x 405 on the canvas")
        axis.set_title(f"{title} ({header(RESULTS / f'fit_presses-{where}.txt')})", fontsize=10)
        axis.grid(True, which="major", alpha=0.3)
    axes[0].set_ylabel("CPU per press, ms (log)")
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="center right", fontsize=8.5, frameon=False)
    figure.suptitle("A press on a photo shrunk to fit: the real window (solid) and Pillow's resize of the "
                    "same photo (dashed)", fontsize=11)
    figure.tight_layout(rect=(0, 0, 0.83, 1))
    figure.savefig(DOCS / "perf-presses.png", dpi=110)


def summary_median(text, what):
    """The median first_frame.sh printed in its summary line "WHAT: runs N ... median M ms"."""
    match = re.search(rf"^{re.escape(what)}: runs \d+ .*median ([\d.]+) ms", text, re.M)
    return float(match.group(1))


def runs(text, what):
    """The figures of a first_frame.sh summary line "WHAT, each run (ms): ..."."""
    match = re.search(rf"^{re.escape(what)}, each run \(ms\): (.*)$", text, re.M)
    return [float(v) for v in match.group(1).split()] if match else []


def first_frame_plot():
    groups = [("first_frame_bundled", "bundled parts"),
              ("first_frame_photos", "three 12 MP photos,\nback to back"),
              ("first_frame_photos_cold", "three 12 MP photos,\n3 s pause (cold)")]
    figure, axes = plt.subplots(1, 2, figsize=(11, 4.4), sharey=True)
    for axis, (where, title) in zip(axes, WHERE):
        for i, (name, label) in enumerate(groups):
            text = (RESULTS / f"{name}-{where}.txt").read_text()
            for offset, what, colour, who in ((-0.2, "first frame", OURS, "Cobble-kit, first frame"),
                                              (0.2, "Pillow decoding the three", PEER, "Pillow, decoding alone")):
                values = runs(text, what)
                if not values:
                    continue
                median = summary_median(text, what)
                axis.bar(i + offset, median, 0.38, color=colour, label=who if i == 1 else None)
                axis.errorbar(i + offset, median, yerr=[[median - min(values)], [max(values) - median]],
                              color="black", capsize=3, lw=1)
                axis.text(i + offset, max(values) + 20, f"{median:.0f}", ha="center", fontsize=8.5)
        axis.axhline(300, color="tab:red", ls=":", lw=1.2, label="300 ms target")
        axis.set_xticks(range(len(groups)), [g[1] for g in groups], fontsize=9)
        axis.set_title(title, fontsize=10)
        axis.grid(True, axis="y", alpha=0.3)
    axes[0].set_ylabel("ms, median of the runs (bars: least to most)")
    axes[0].legend(fontsize=8.5, loc="upper left")
    figure.suptitle("Launch to the first painted frame, against Pillow decoding the same three files "
                    "(a fresh process each run;\nthe pause comes before each of the editor's launches)",
                    fontsize=11)
    figure.tight_layout()
    figure.savefig(DOCS / "perf-first-frame.png", dpi=110)


PILE_LINE = re.compile(r"^\s*(\d+) under it, (\w+)\s+median ([\d.]+) ms\s+least ([\d.]+) ms\s+most ([\d.]+) ms"
                       r"\s+CPU ([\d.]+) ms.*peak (\d+) MB")


def pile_rows(path):
    """{kind: [(pile, median, least, most, cpu, peak)]} from pile_latency.py's lines."""
    rows = {}
    for line in path.read_text().splitlines():
        match = PILE_LINE.match(line)
        if match:
            pile, kind = int(match.group(1)), match.group(2)
            rows.setdefault(kind, []).append((pile,) + tuple(float(match.group(i)) for i in range(3, 8)))
    return rows


def pile_plot():
    figure, axes = plt.subplots(1, 2, figsize=(11, 4.8))
    styles = {"all": "-", "two": "--"}
    for where, title in WHERE:
        rows = pile_rows(RESULTS / f"pile-{where}.txt")
        for kind, colour in (("motion", "tab:blue"), ("Right", "tab:orange")):
            pile = [r[0] for r in rows[kind]]
            label = ("drag step" if kind == "motion" else "Right key") + f", {title}"
            axes[0].plot(pile, [r[1] for r in rows[kind]], "o" + styles[where], color=colour, label=label)
            axes[1].plot(pile, [r[4] for r in rows[kind]], "o" + styles[where], color=colour, label=label)
        alone = next(r[1] for r in rows["motion"] if r[0] == 0)
        axes[0].axhline(alone * 1.25, color="tab:red", ls=styles[where], lw=1,
                        label=f"target: 1.25 x the drag step alone, {title}")
    axes[0].set_title("event to the changed pixel on the screen (median of 15)", fontsize=10)
    axes[1].set_title("the program's CPU per event (all its threads)", fontsize=10)
    for axis in axes:
        axis.set_xlabel("parts under the dragged one")
        axis.set_ylabel("ms")
        axis.set_ylim(0, 5)
        axis.set_xticks([0, 25, 50, 100, 200])
        axis.grid(True, alpha=0.3)
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="lower center", ncol=3, fontsize=8.5, frameon=False)
    figure.suptitle("A drag step and a Right key on the top of a pile of copies of a 12 MP part covering "
                    "the canvas (real window, Xvfb, d = 1)", fontsize=11)
    figure.tight_layout(rect=(0, 0.12, 1, 1))
    figure.savefig(DOCS / "perf-pile.png", dpi=110)


def memory_plot():
    figure, axis = plt.subplots(figsize=(7, 4.2))
    for name, label, colour in (("pile", "copies on one another", "tab:blue"),
                                ("pile_apart", "each copy a pixel apart", "tab:orange")):
        for where, title in WHERE:
            path = RESULTS / f"{name}-{where}.txt"
            if not path.exists():
                continue
            motion = pile_rows(path).get("motion", [])
            axis.plot([r[0] for r in motion], [r[5] for r in motion], "o-" if where == "all" else "s--",
                      color=colour, label=f"{label}, {title}")
    axis.set_xlabel("parts under the top one (copies of a 12 MP part covering the canvas)")
    axis.set_ylabel("program's peak memory, MB")
    axis.set_ylim(bottom=0)
    axis.grid(True, alpha=0.3)
    axis.legend(fontsize=8)
    axis.set_title("Peak memory as the pile grows (d = 1)", fontsize=11)
    figure.tight_layout()
    figure.savefig(DOCS / "perf-memory.png", dpi=110)


def main():
    presses_plot()
    first_frame_plot()
    pile_plot()
    memory_plot()
    for name in ("presses", "first-frame", "pile", "memory"):
        print(DOCS / f"perf-{name}.png")


if __name__ == "__main__":
    main()
