"""The files that the main job's CI stage hides (.ci/main-job-build).
  test_package_files.py list < paths       the regular files and links below /usr among the
                                            paths (dpkg -L output), resolved, one per line
  test_package_files.py whiteouts <upper> <list>
                                            an overlay whiteout (character device 0/0) in the
                                            upper layer for each file of the list"""
import os
import stat
import sys


def listed(paths):
    files = set()
    for path in paths:
        if not path.startswith("/") or not (os.path.islink(path) or os.path.isfile(path)):
            continue
        # /lib, /bin are links into /usr on Debian 12: resolve the folder, keep the file itself.
        resolved = os.path.join(os.path.realpath(os.path.dirname(path)), os.path.basename(path))
        if resolved.startswith("/usr/"):
            files.add(resolved)
    return sorted(files)


def whiteouts(upper, files):
    for f in files:
        w = upper + f[len("/usr"):]
        os.makedirs(os.path.dirname(w), exist_ok=True)
        os.mknod(w, stat.S_IFCHR, os.makedev(0, 0))


if __name__ == "__main__":
    if sys.argv[1] == "list":
        print("\n".join(listed(line.rstrip("\n") for line in sys.stdin)))
    else:
        with open(sys.argv[3]) as f:
            whiteouts(sys.argv[2], [line.rstrip("\n") for line in f if line.strip()])
