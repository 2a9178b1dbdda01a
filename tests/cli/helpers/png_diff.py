# SPDX-License-Identifier: MIT
"""Compares two pictures: prints the share of pixels whose channels differ by more than THRESHOLD (of 255), and
exits 1 when the sizes differ or that share is over MAX_SHARE. Needs Debian's python3-pil and python3-numpy.
    png_diff.py A.png B.png THRESHOLD MAX_SHARE"""
import sys

import numpy as np
from PIL import Image

a, b, threshold, max_share = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
# Both as RGBA, so an opaque picture compares with its RGBA twin.
pa = np.asarray(Image.open(a).convert("RGBA"), dtype=np.int16)
pb = np.asarray(Image.open(b).convert("RGBA"), dtype=np.int16)
if pa.shape != pb.shape:
    print(f"{b}: {pb.shape[1]}x{pb.shape[0]}, not {pa.shape[1]}x{pa.shape[0]}")
    sys.exit(1)
share = float(np.mean(np.abs(pa - pb).max(axis=2) > threshold))
print(f"{b}: {100 * share:.2f} % of the pixels differ by more than {threshold}")
sys.exit(1 if share > max_share else 0)
