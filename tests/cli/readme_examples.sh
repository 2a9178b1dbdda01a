# SPDX-License-Identifier: MIT
# The examples of the README and of the pages in docs/ run as shown and print what they say. A fenced block
# opened with "```console tested"
# holds commands ("$ " lines) each followed by the output it must print (standard output and error together);
# "…" in an output line stands for any text. A command shown without output must exit 0. A block opened with
# "```text file=NAME" is written to NAME first. The commands run in a scratch folder that sees the source tree's
# folders and this build as build/, with no display and a scratch data directory. The README's contents list
# must link every section, and every link to a file of the tree must reach one.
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

python3 - "$SRC" "$work" "$TMP/home" <<'PY'
import glob, os, re, subprocess, sys

src, work, home = sys.argv[1:4]
pages = [os.path.join(src, "README.md")] + sorted(glob.glob(os.path.join(src, "docs", "*.md")))
env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
for var in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
    env.pop(var, None)

def blocks_of(page):
    lines = open(page, encoding="utf-8").read().split("\n")
    found, i = [], 0
    while i < len(lines):
        m = re.match(r"^```(\S+)(.*)$", lines[i])
        if not m:
            i += 1
            continue
        j = i + 1
        while j < len(lines) and lines[j] != "```":
            j += 1
        found.append((m.group(1), m.group(2).strip(), lines[i + 1:j], i + 1))
        i = j + 1
    return found

blocks = [(os.path.relpath(page, src), block) for page in pages for block in blocks_of(page)]
failures, commands = 0, 0
for name, (lang, info, body, at) in blocks:
    f = re.fullmatch(r"file=(\S+)", info)
    if lang == "text" and f:
        with open(os.path.join(work, f.group(1)), "w", encoding="utf-8") as out:
            out.write("\n".join(body) + "\n")
for name, (lang, info, body, at) in blocks:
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
            print(f"FAIL: {name}:{line_no}: $ {command}  (exit {run.returncode})")
            print("  wanted:\n    " + "\n    ".join(want))
            print("  got:\n    " + "\n    ".join(got))
def slug(title):
    return re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")

def prose(page):
    return re.sub(r"^```.*?^```", "", open(page, encoding="utf-8").read(), flags=re.M | re.S)

# A link within the tree (not an address) reaches a file, and its #section a heading of that page.
for page in pages:
    for target in re.findall(r"\]\(([^)\s]+)\)", prose(page)):
        path, _, anchor = target.partition("#")
        if re.match(r"^[a-z]+:", path):
            continue
        linked = os.path.join(os.path.dirname(page), path) if path else page
        if not os.path.exists(linked):
            print(f"FAIL: {os.path.relpath(page, src)}: the link {target} reaches no file")
            failures += 1
        elif anchor and linked.endswith(".md") and anchor not in {
                slug(t) for t in re.findall(r"^#+ (.+)$", prose(linked), re.M)}:
            print(f"FAIL: {os.path.relpath(page, src)}: the link {target} reaches no section")
            failures += 1
# The contents list links every section.
text = open(pages[0], encoding="utf-8").read()
for title in re.findall(r"^## (.+)$", text, re.M):
    link = "(#" + slug(title) + ")"
    if "[" + title + "]" + link not in text:
        print(f"FAIL: README.md: the contents do not link the section '{title}'")
        failures += 1
if commands == 0:
    print("FAIL: the README and docs/ have no tested examples")
    failures += 1
print(f"{commands} commands of the README and docs/ run")
sys.exit(1 if failures else 0)
PY
[ $? -eq 0 ] || fail "README examples"
finish
