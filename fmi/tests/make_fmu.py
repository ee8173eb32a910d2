"""Makes an FMU for the host tests and unpacks it with zipfile, as a host would:

    make_fmu.py CREATOR ROOT [ARG...]

CREATOR (jorvakCreateFMU) runs with the ARGs in the fresh directory ROOT.make; the one archive
it writes there is unpacked into ROOT (both are removed first). ROOT.args then holds the ARGs,
one a line: the tests check that the FMU they get was made from the model they name; ROOT.out
holds what the creator printed."""

import os
import shutil
import subprocess
import sys
import zipfile


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    creator, root, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    work, made, printed = root + ".make", root + ".args", root + ".out"
    for directory in (root, work):
        shutil.rmtree(directory, ignore_errors=True)
    for old in (made, printed):
        if os.path.exists(old):
            os.remove(old)
    os.makedirs(work)
    run = subprocess.run([creator] + args, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit(f"{creator} {' '.join(args)} ended with status {run.returncode}:\n{run.stdout}")
    archives = [name for name in os.listdir(work) if name.endswith(".fmu")]
    if len(archives) != 1:
        sys.exit(f"{creator} {' '.join(args)} left {len(archives)} archives in {work} instead of one:\n{run.stdout}")
    with zipfile.ZipFile(os.path.join(work, archives[0])) as archive:
        archive.extractall(root)
    shutil.rmtree(work)
    with open(printed, "w") as out:
        out.write(run.stdout)
    with open(made, "w") as out:
        out.write("".join(arg + "\n" for arg in args))


if __name__ == "__main__":
    main()
