"""What the window's processes hold, read from /proc: the window tests and the benchmarks that
watch the host and its web process share these."""
import os


def rss(pid):
    """Resident memory of `pid` in bytes (0 once it has ended)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as datei:
            for zeile in datei:
                if zeile.startswith("VmRSS:"):
                    return int(zeile.split()[1]) * 1024
    except OSError:
        pass
    return 0


def webprozesse(wurzel):
    """The web processes among the descendants of `wurzel`."""
    eltern = {}
    for eintrag in os.listdir("/proc"):
        if not eintrag.isdigit():
            continue
        try:
            with open(f"/proc/{eintrag}/stat", encoding="ascii", errors="replace") as datei:
                stat = datei.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        eltern[int(eintrag)] = (int(stat[stat.rindex(")") + 2:].split()[1]), name)
    gefunden = []
    for pid, (_, name) in eltern.items():
        vorfahr = pid
        while vorfahr in eltern and vorfahr != wurzel:
            vorfahr = eltern[vorfahr][0]
        if vorfahr == wurzel and name.startswith("WebKitWebProces"):
            gefunden.append(pid)
    return gefunden


def medienkopie(pid):
    """Bytes of the media copies the web process `pid` holds open. WebKit's GStreamer player
    can copy a playing video into an unlinked file in its sandbox's /tmp, a memory file system:
    memory that no RSS shows."""
    summe = 0
    try:
        namen = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return 0
    for name in namen:
        try:
            if "WebKit-Media" in os.readlink(f"/proc/{pid}/fd/{name}"):
                summe += os.stat(f"/proc/{pid}/fd/{name}").st_blocks * 512
        except OSError:
            pass
    return summe
