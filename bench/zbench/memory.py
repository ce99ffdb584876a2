"""Memory figures: (d), the Pss of a run's process tree idle on the home page,
with the tree's resident pages counted once (from pagemap, not lowered when
outside processes map the same libraries) and how many outside processes do
map the engine's library; and the tree's Pss that long playback samples."""

import array
import os

from .common import log


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_pfns(pid, out):
    """Adds the physical frame numbers of pid's resident pages to out.
    Needs root (pagemap hides PFNs otherwise); returns False then."""
    ranges = []
    try:
        with open("/proc/%d/smaps" % pid) as f:
            start = end = None
            for line in f:
                head = line.split(None, 1)[0]
                if "-" in head and not head.endswith(":"):
                    a, b = head.split("-")
                    start, end = int(a, 16), int(b, 16)
                elif head == "Rss:" and start is not None \
                        and int(line.split()[1]) > 0:
                    ranges.append((start, end))
        with open("/proc/%d/pagemap" % pid, "rb") as pm:
            for start, end in ranges:
                pm.seek(start // PAGE * 8)
                data = pm.read((end - start) // PAGE * 8)
                entries = array.array("Q")
                entries.frombytes(data[:len(data) // 8 * 8])
                found = [e & PFN_MASK for e in entries if e & PRESENT]
                if found and not any(found):
                    return False
                out.update(found)
    except (OSError, ValueError):
        pass
    return True


PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1


def sharers(lib, exclude):
    """Processes outside `exclude` that map a file whose path holds `lib`.
    They take a share of its pages, which lowers our Pss."""
    n = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in exclude:
            continue
        try:
            with open("/proc/%s/maps" % name, "rb") as f:
                if lib in f.read():
                    n += 1
        except OSError:
            continue
    return n


def measure_memory(launch, res, lib):
    live = launch.tree.current()
    pss = 0
    parts = []
    for p, v in sorted(live.items()):
        if v[2] in ("Z", "X"):
            continue
        a = pss_kib(p)
        pss += a
        parts.append("%d %s %d KiB" % (p, v[3], a))
    log("tree: " + ", ".join(parts))
    res["d"], res["nproc"] = pss, len(parts)
    res["sharers"] = sharers(lib, set(live))
    # Pss shrinks when processes outside the tree map the same libraries
    # (other engine instances, say); this figure does not: every resident
    # page of the tree counted once.
    pfns = set()
    ok = all([resident_pfns(p, pfns) for p, v in live.items()
              if v[2] not in ("Z", "X")])
    res["uniq"] = len(pfns) * PAGE // 1024 if ok and pfns else None


def tree_pss(tree):
    live = tree.current(with_env=False)
    return sum(pss_kib(p) for p, v in live.items() if v[2] not in ("Z", "X"))
