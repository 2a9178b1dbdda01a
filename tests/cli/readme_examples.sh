# The README's examples run as shown and print what it says. A fenced block opened with "```console tested"
# holds commands ("$ " lines) each followed by the output it must print (standard output and error together);
# "…" in an output line stands for any text. A command shown without output must exit 0. A block opened with
# "```text file=NAME" is written to NAME first. The commands run in a scratch folder that sees the source tree's
# folders and this build as build/, with no display and a scratch data directory. The contents list at the top
# must link every section.
. "$(dirname "$0")/helpers/common.bash"
work="$TMP/work"
mkdir -p "$work" "$TMP/home"
src=$(cd "$SRC" && pwd)
for entry in "$src"/*; do
    name=$(basename "$entry")
    [ "$name" = build ] || ln -s "$entry" "$work/$name"
done
ln -s "$(cd "$(dirname "$BIN")" && pwd)" "$work/build"
: >"$TMP/out"; : >"$TMP/err"

python3 - "$SRC/README.md" "$work" "$TMP/home" <<'PY'
import os, re, subprocess, sys

readme, work, home = sys.argv[1:4]
env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
for var in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
    env.pop(var, None)

lines = open(readme, encoding="utf-8").read().split("\n")
blocks, i = [], 0
while i < len(lines):
    m = re.match(r"^```(\S+)(.*)$", lines[i])
    if not m:
        i += 1
        continue
    j = i + 1
    while j < len(lines) and lines[j] != "```":
        j += 1
    blocks.append((m.group(1), m.group(2).strip(), lines[i + 1:j], i + 1))
    i = j + 1

failures, commands = 0, 0
for lang, info, body, at in blocks:
    f = re.fullmatch(r"file=(\S+)", info)
    if lang == "text" and f:
        with open(os.path.join(work, f.group(1)), "w", encoding="utf-8") as out:
            out.write("\n".join(body) + "\n")
for lang, info, body, at in blocks:
    if lang != "console" or info != "tested":
        continue
    steps = []
    for k, line in enumerate(body):
        if line.startswith("$ "):
            steps.append((line[2:], [], at + 1 + k))
        elif steps:
            steps[-1][1].append(line)
    for command, expected, line_no in steps:
        commands += 1
        run = subprocess.run(["bash", "-c", "{ " + command + "\n} 2>&1"], cwd=work, env=env, capture_output=True,
                             text=True, timeout=300)
        got = run.stdout.rstrip("\n").split("\n") if run.stdout.strip() else []
        want = [w for w in expected if w.strip()]
        ok = len(got) == len(want) and all(
            re.fullmatch(".*".join(re.escape(p) for p in w.split("…")), g) for w, g in zip(want, got))
        if not want and run.returncode != 0:
            ok = False
        if not ok:
            failures += 1
            print(f"FAIL: README.md:{line_no}: $ {command}  (exit {run.returncode})")
            print("  wanted:\n    " + "\n    ".join(want))
            print("  got:\n    " + "\n    ".join(got))
# The contents list links every section.
text = "\n".join(lines)
for title in re.findall(r"^## (.+)$", text, re.M):
    link = "(#" + re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-") + ")"
    if "[" + title + "]" + link not in text:
        print(f"FAIL: README.md: the contents do not link the section '{title}'")
        failures += 1
if commands == 0:
    print("FAIL: README.md has no tested examples")
    failures += 1
print(f"{commands} README commands run")
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail "README examples"
finish
