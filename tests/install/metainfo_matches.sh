#!/usr/bin/env bash
# The AppStream metadata speaks of this build: every screenshot it names was
# made by the build at the size it states, and its newest release is the
# project's version.
#   metainfo_matches.sh METAINFO SCREENSHOT_DIR VERSION
set -euo pipefail
python3 - "$@" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
metainfo, shots, version = sys.argv[1:4]
root = ET.parse(metainfo).getroot()
faults = []
images = root.findall("./screenshots/screenshot/image")
if not images:
    faults.append("no screenshots named")
for image in images:
    name = image.text.strip().rsplit("/", 1)[-1]
    try:
        with open(f"{shots}/{name}", "rb") as f:
            head = f.read(24)
    except OSError as e:
        faults.append(f"screenshot {name}: {e.strerror}")
        continue
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        faults.append(f"screenshot {name}: not a PNG")
        continue
    size = struct.unpack(">II", head[16:24])
    stated = (int(image.get("width")), int(image.get("height")))
    if size != stated:
        faults.append(f"screenshot {name}: {size[0]}x{size[1]}, metadata says {stated[0]}x{stated[1]}")
releases = root.findall("./releases/release")
if not releases or releases[0].get("version") != version:
    newest = releases[0].get("version") if releases else "none"
    faults.append(f"newest release is {newest}, the project is {version}")
for f in faults:
    print(f"{metainfo}: {f}")
sys.exit(1 if faults else 0)
PY
