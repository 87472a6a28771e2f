#!/usr/bin/env python3
"""Stages the page's assets small: the JSON with the blanks between its tokens taken out, and the
two fonts cut down to the characters the game can show.

    pack_page_assets.py ASSETS OUT FONT BOLD_FONT SOURCE_DIR...

OUT/assets receives a copy of ASSETS with every .json packed and the fonts under fonts/. The
characters kept are printable ASCII, Latin-1 (names typed by players), and every other character
found in the assets' JSON or in the game's sources (SOURCE_DIR...), where the texts built in code
live ("∞", "…", the countdowns' signs).
"""

import shutil
import subprocess
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".cpp", ".h", ".json", ".html", ".js"}


def pack_json(text):
    """The same JSON without the blanks outside strings: every value, key order and duplicate
    stays as written, so the game reads exactly what it reads from the source file."""
    out = []
    in_string = False
    escaped = False
    for ch in text:
        if in_string:
            out.append(ch)
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
            out.append(ch)
        elif ch not in " \t\r\n":
            out.append(ch)
    return "".join(out)


def characters(paths):
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    for path in paths:
        chars |= {ch for ch in path.read_text(encoding="utf-8", errors="ignore") if ord(ch) > 0x7E}
    return "".join(sorted(ch for ch in chars if ch.isprintable()))


def subset_font(font, text_file, out):
    subprocess.run([sys.executable, "-m", "fontTools.subset", str(font), f"--text-file={text_file}",
                    f"--output-file={out}", "--layout-features=*", "--no-hinting", "--desubroutinize",
                    "--name-IDs=*", "--notdef-outline", "--drop-tables+=FFTM"], check=True)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    assets, out, font, bold = (Path(a) for a in argv[:4])
    sources = [Path(a) for a in argv[4:]]
    staged = out / "assets"
    if staged.exists():
        shutil.rmtree(staged)
    for path in sorted(assets.rglob("*")):
        target = staged / path.relative_to(assets)
        if path.is_dir():
            target.mkdir(parents=True, exist_ok=True)
        elif path.suffix == ".json":
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(pack_json(path.read_text(encoding="utf-8")), encoding="utf-8")
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(path, target)

    scanned = [p for d in [assets, *sources] for p in d.rglob("*") if p.suffix in SOURCE_SUFFIXES]
    text_file = out / "page-characters.txt"
    text_file.write_text(characters(scanned), encoding="utf-8")
    fonts = staged / "fonts"
    fonts.mkdir(parents=True, exist_ok=True)
    subset_font(font, text_file, fonts / "DejaVuSans.ttf")
    subset_font(bold, text_file, fonts / "DejaVuSans-Bold.ttf")


if __name__ == "__main__":
    main(sys.argv[1:])
