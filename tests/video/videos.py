#!/usr/bin/env python3
"""The inspection videos of the video tests, made once in the build folder.

    videos.py ORDNER RV3D-PACKEN

ORDNER/videos.rv3d holds three H.264 videos of one line each, the way an inspection camera
records them:
  video/klein.mp4   about 9 MB, 20 s, moov at the start (-movflags +faststart)
  video/mittel.mp4  about 80 MB, 3 min, moov at the end
  video/gross.mp4   over 1 GiB, 42 min, moov at the end
The small one is encoded; the others repeat it with -stream_loop and -c copy, which costs no
more than writing the bytes. The mp4 files stay beside the project for byte comparisons.
Nothing is made again while the stamp file says the set is complete.
"""
import json
import os
import subprocess
import sys

ORDNER, PACKEN = sys.argv[1], sys.argv[2]
STAND = "3"  # raise when the set changes
STEMPEL = os.path.join(ORDNER, "fertig")
PROJEKT = os.path.join(ORDNER, "projekt")


def ffmpeg(*argumente):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *argumente], check=True)


def leitung(nummer, pfad):
    return {
        "id": f"H{nummer}",
        "achse": [[0, nummer * 4, 0], [30, nummer * 4, -0.3]],
        "inspektionslaenge": 30,
        "dn": 250,
        "material": "Steinzeug",
        "videos": [{"pfad": pfad}],
        "feststellungen": [],
    }


def main():
    try:
        with open(STEMPEL, encoding="utf-8") as datei:
            if datei.read() == STAND:
                return
    except OSError:
        pass
    video = os.path.join(PROJEKT, "video")
    os.makedirs(video, exist_ok=True)
    klein = os.path.join(ORDNER, "klein.mp4")
    mittel = os.path.join(ORDNER, "mittel.mp4")
    gross = os.path.join(ORDNER, "gross.mp4")
    # A constant bit rate makes the size predictable: 3.6 Mbit/s for 20 s is about 9 MB.
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=20", "-c:v", "libx264",
           "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-profile:v", "baseline",
           "-b:v", "3600k", "-minrate", "3600k", "-maxrate", "3600k", "-bufsize", "1800k",
           "-x264-params", "nal-hrd=cbr:force-cfr=1", "-movflags", "+faststart", klein)
    ffmpeg("-stream_loop", "8", "-i", klein, "-c", "copy", mittel)
    ffmpeg("-stream_loop", "13", "-i", mittel, "-c", "copy", gross)
    assert os.path.getsize(gross) > 1 << 30, os.path.getsize(gross)

    for name, quelle in (("klein.mp4", klein), ("mittel.mp4", mittel), ("gross.mp4", gross)):
        ziel = os.path.join(video, name)
        if os.path.exists(ziel):
            os.remove(ziel)
        os.link(quelle, ziel)  # packed from a second name, not a copy
    projekt = {
        "name": "Videoprobe",
        "leitungen": [leitung(1, "video/klein.mp4"), leitung(2, "video/mittel.mp4"), leitung(3, "video/gross.mp4")],
    }
    with open(os.path.join(PROJEKT, "project.json"), "w", encoding="utf-8") as datei:
        json.dump(projekt, datei, ensure_ascii=False)
    subprocess.run([PACKEN, PROJEKT, os.path.join(ORDNER, "videos.rv3d")], check=True, stdout=subprocess.DEVNULL)
    with open(STEMPEL, "w", encoding="utf-8") as datei:
        datei.write(STAND)


if __name__ == "__main__":
    main()
