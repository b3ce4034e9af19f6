#!/usr/bin/env python3
"""Sizes of what the game ships, written as Google Benchmark JSON for table.py.

  bench/sizes.py BUILD_DIR OUT.json [SIZE_BUILD_DIR]

Rows:
  size/game_files       our binary (a stripped copy) and the asset folder beside it;
                        the names fonts (assets/fonts/names, opened only when a
                        player's name needs them, fetched on demand by the
                        browser) are counted apart as names_fonts_MB
  size/game_files_Os    the same from the `size` preset (-Os, as a device build
                        is made), when SIZE_BUILD_DIR holds one
  size/desktop_libs     every shared library the program loads on this machine
                        (Debian's packages, already stripped: linked, or opened
                        when it first draws and sounds; linked_at_start counts
                        those loaded before main), split into what the
                        game uses and the codecs SDL2_image and SDL2_mixer pull in
                        for formats the game never reads
  size/device_libs      the libraries a device build carries (SDL2, SDL2_image,
                        SDL2_mixer, SDL2_ttf with FreeType and HarfBuzz, Box2D,
                        SQLite), Debian's amd64 builds of them without their
                        codec libraries, plus the PNG and Ogg Vorbis decoders
                        the game does use: an estimate, for no device build is
                        made here
  size/web_libs         the same libraries built for the web with only SVG and
                        PNG images and WAV and OGG sounds (static WebAssembly
                        archives in ~/.cache/aliftaxi/web-libs, made by
                        scripts/web-libs), when that cache exists
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MB = 1e6

# Libraries the game itself links, by soname stem.
OURS = ("libSDL2-2.0", "libSDL2_image", "libSDL2_mixer", "libSDL2_ttf", "libbox2d", "libsqlite3")
# Opened by name when the game first draws or sounds, not linked.
OPENED = ("libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libSDL2_mixer-2.0.so.0")
# Decoders for what the game reads: PNG (and the zlib under it) and Ogg Vorbis.
USED_CODECS = ("libpng16", "libz.", "libvorbisfile", "libvorbis.", "libogg")
# The C and C++ runtime every program on the machine shares.
SYSTEM = ("libc.", "libm.", "libstdc++", "libgcc_s", "ld-linux", "linux-vdso", "libpthread",
          "libdl.", "librt.")


def ldd(path):
    """soname -> resolved path of every library `path` loads."""
    try:
        out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    libs = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\S+)\s+=>\s+(\S+)", line)
        if m and os.path.exists(m.group(2)):
            libs[m.group(1)] = os.path.realpath(m.group(2))
    return libs


def resolve(soname):
    """The path the dynamic loader would open for `soname`, or None."""
    try:
        out = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    for line in out.splitlines():
        m = re.match(r"\s*(\S+)\s.*=>\s+(\S+)", line)
        if m and m.group(1) == soname and os.path.exists(m.group(2)):
            return os.path.realpath(m.group(2))
    return None


def loaded(binary):
    """Every library the program loads: those it links, then those it opens."""
    libs = ldd(binary)
    linked = sum(1 for n in libs if not starts(n, SYSTEM))
    for soname in OPENED:
        path = resolve(soname)
        if path:
            libs[soname] = path
            libs.update(ldd(path))
    return libs, linked


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def folder_size(path):
    return sum(size(os.path.join(d, f)) for d, _, files in os.walk(path) for f in files)


def starts(name, stems):
    return any(name.startswith(s) for s in stems)


def row(index, name, label, **counters):
    return dict(name=name, run_name=name, run_type="iteration", family_index=index,
                per_family_instance_index=0, iterations=1, real_time=0, cpu_time=0,
                time_unit="ns", label=label, **counters)


def game_files(index, name, label, binary, assets):
    with tempfile.TemporaryDirectory() as tmp:
        stripped = os.path.join(tmp, "aliftaxi")
        shutil.copy(binary, stripped)
        subprocess.run(["strip", stripped], check=False)
        binary_bytes = size(stripped)
    names_bytes = folder_size(os.path.join(assets, "fonts", "names"))
    assets_bytes = folder_size(assets) - names_bytes
    total = (binary_bytes + assets_bytes) / MB
    return row(index, name, label, size_MB=total, binary_MB=binary_bytes / MB,
               assets_MB=assets_bytes / MB, names_fonts_MB=names_bytes / MB, budget_MB=2.5,
               met=int(total < 2.5))


def main(build, out_path, small_build=None):
    rows = []
    binary = os.path.join(build, "aliftaxi")
    assets = os.path.join(build, "assets")
    if os.path.exists(binary):
        rows.append(game_files(0, "size/game_files", "binary (-O2) stripped + assets, names fonts apart", binary, assets))
        if small_build and os.path.exists(os.path.join(small_build, "aliftaxi")):
            rows.append(game_files(1, "size/game_files_Os", "binary (-Os) stripped + assets, names fonts apart",
                                   os.path.join(small_build, "aliftaxi"), assets))
        libs, linked = loaded(binary)
        system = {n: p for n, p in libs.items() if starts(n, SYSTEM)}
        rest = {n: p for n, p in libs.items() if n not in system}
        # What the game's own libraries need without SDL2_image and SDL2_mixer.
        needed = set()
        for n, p in rest.items():
            if starts(n, ("libSDL2-2.0", "libSDL2_ttf", "libbox2d", "libsqlite3")):
                needed.add(n)
                needed.update(ldd(p))
        codecs = {n: p for n, p in rest.items()
                  if n not in needed and not starts(n, OURS) and not starts(n, USED_CODECS)}
        unused = sum(size(p) for p in codecs.values())
        rows.append(row(2, "size/desktop_libs", "Debian shared libraries the program loads (linked or opened)",
                        size_MB=sum(size(p) for p in rest.values()) / MB,
                        libraries=len(rest), linked_at_start=linked, unused_codecs_MB=unused / MB,
                        unused_codec_libraries=len(codecs),
                        system_runtime_MB=sum(size(p) for p in system.values()) / MB))

        device = {n: p for n, p in rest.items() if starts(n, OURS) or starts(n, USED_CODECS)}
        for n, p in rest.items():  # FreeType and HarfBuzz under SDL2_ttf
            if starts(n, ("libfreetype", "libharfbuzz", "libgraphite2", "libbrotli")):
                device[n] = p
        rows.append(row(3, "size/device_libs", "the device set, from Debian's amd64 builds (estimate)",
                        size_MB=sum(size(p) for p in device.values()) / MB, libraries=len(device)))

    cache = os.path.expanduser("~/.cache/aliftaxi/web-libs")
    done = [d for d in glob.glob(os.path.join(cache, "*")) if os.path.exists(os.path.join(d, ".complete"))]
    if done:
        newest = max(done, key=os.path.getmtime)
        archives = {os.path.basename(p): size(p) for p in glob.glob(os.path.join(newest, "lib", "*.a"))}
        figures = {re.sub(r"\W", "_", k[3:-2]) + "_MB": v / MB for k, v in archives.items()
                   if k != "libSDL2main.a"}
        rows.append(row(4, "size/web_libs", "static wasm archives, SVG+PNG and WAV+OGG only",
                        size_MB=sum(archives.values()) / MB, **figures))

    with open(out_path, "w") as f:
        json.dump({"context": {}, "benchmarks": rows}, f, indent=1)


if __name__ == "__main__":
    main(*sys.argv[1:4])
