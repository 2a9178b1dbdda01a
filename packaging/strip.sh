#!/bin/sh
# SPDX-License-Identifier: MIT
# The strip of an installed program or library, as Debian's packaging does it: no symbols beyond the dynamic
# ones, and no compiler version notes (.comment) or other notes without a use at run time.
exec strip --strip-unneeded --remove-section=.comment --remove-section=.note "$@"
