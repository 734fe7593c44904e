#!/usr/bin/env python3
"""A monkey run of the headless viewer: long random key scripts over a text, a PDF, a protected PDF
and a damaged PDF, each run in a sandbox of its own.

    monkey.py --binary build/asan/src/folian [--keys 5000] [--seed 1] [--documents text,pdf]
    monkey.py --binary build/asan/src/folian --replay tests/monkey/regressions/NAME.keys

Keys are --keys items (see the README), plus "restart": the viewer ends normally there and starts
again on the same folders. A run fails on a sanitizer report, a crash, an exit status a headless run
never gives, or a viewer that does not end within its time (a hang). A failing run prints its seed
and shrinks its keys to a short script that still fails the same way, ready to keep as a regression
file (its first line names the document, the rest are the keys).

Every viewer runs in a mount namespace where everything but its temporary folder is read-only, and
with HOME and the XDG folders inside that folder: the Select screen reaches the whole file system
and Properties changes marks, Save As writes where it is told, and none of it may touch the
machine's files or the user's settings.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

DOCUMENTS = {
    "text": "story.txt",
    "pdf": "essay.pdf",
    "encrypted": "locked.pdf",
    "damaged": "damaged.pdf",
}
USER_PASSWORD = "reader"
OWNER_PASSWORD = "keeper"

# Exit statuses of a headless run that went as designed: 0, or the start document did not open
# (3 unreadable, 4 damaged, 5 protected). 1 (screenshot) and 2 (command line) cannot happen here.
EXPECTED_EXITS = {0, 3, 4, 5}
EARLY_END = "folian: the viewer ended after "
# A long run says how far each document has come every so many keys.
PROGRESS_EVERY = 10000
# A viewer that has not ended this many seconds (plus a share per item) after its start hangs.
TIMEOUT_BASE = 60
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")


# ---------------------------------------------------------------------------------------------
# Documents

WORDS = (
    "the rain almanac kept every storm of the valley in a ledger bound with green cloth and the "
    "librarian read it aloud on wet evenings while Inès counted drops on the window and Tomás "
    "argued that no two clouds ever carried the same weight of water Édouard wrote the dates"
).split()


def _sentence(rng, length):
    return " ".join(rng.choice(WORDS) for _ in range(length)).capitalize() + "."


def make_text(rng):
    """UTF-8 paragraphs, one a line, with the line ends and oddities a reader meets."""
    lines = []
    for index in range(220):
        kind = index % 11
        if kind == 3:
            lines.append("")
        elif kind == 5:
            lines.append("x" * rng.randint(300, 900))  # a word wider than the screen
        elif kind == 7:
            lines.append("\t" + _sentence(rng, 12) + " \u20ac 100 \u2014 \u201cquoted\u201d")
        else:
            lines.append(" ".join(_sentence(rng, rng.randint(4, 18)) for _ in range(rng.randint(1, 6))))
    body = "\n".join(lines[:150]) + "\r\n".join([""] + lines[150:200]) + "\r".join([""] + lines[200:])
    return body.encode("utf-8")


def _pdf_escape(line):
    data = line.encode("cp1252", "replace")
    out = bytearray()
    for byte in data:
        if byte in b"()\\":
            out += b"\\" + bytes([byte])
        elif byte < 32 or byte > 126:
            out += b"\\%03o" % byte
        else:
            out.append(byte)
    return bytes(out)


def make_pdf(rng, pages=6):
    """PDF 1.4 with Helvetica text pages, A5, WinAnsi: what the viewer's text extraction reads."""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        None,  # the page tree, once the pages are numbered
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Title (Monkey Essay) >>",
    ]
    kids = []
    for _ in range(pages):
        text = bytearray(b"BT /F1 11 Tf 13 TL 36 559 Td\n")
        for _ in range(40):
            line = _sentence(rng, rng.randint(3, 9))[:70]
            text += b"(" + _pdf_escape(line) + b") Tj T*\n"
        text += b"ET\n"
        stream = zlib.compress(bytes(text))
        objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream) + stream + b"\nendstream")
        content = len(objects)
        objects.append(
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 419.53 595.28] "
            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content
        )
        kids.append(len(objects))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), len(kids))
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 4 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def make_damaged(pdf):
    """The PDF with garbage over the middle of a compressed content stream and every xref offset
    wrong: Poppler rebuilds the table and reads what it can, so the reader meets broken pages."""
    damaged = bytearray(pdf)
    stream = damaged.index(b"stream\n", len(damaged) // 3) + 7
    damaged[stream + 20 : stream + 84] = bytes((i * 37) % 256 for i in range(64))
    xref = damaged.rindex(b"xref\n")
    table = bytes(damaged[xref:]).replace(b" 00000 n ", b" 00007 n ")
    table = re.sub(rb"\n(\d{10}) ", lambda m: b"\n%010d " % (int(m.group(1)) + 11), table)
    return bytes(damaged[:xref]) + table


def make_truncated(pdf):
    """The PDF cut off two thirds in: no table, no trailer, a file no reader can open."""
    return pdf[: len(pdf) * 2 // 3]


def write_documents(folder, seed):
    """The four documents in `folder`, the same bytes for the same seed."""
    rng = random.Random(seed)
    paths = {name: os.path.join(folder, file) for name, file in DOCUMENTS.items()}
    with open(paths["text"], "wb") as out:
        out.write(make_text(rng))
    pdf = make_pdf(rng)
    with open(paths["pdf"], "wb") as out:
        out.write(pdf)
    subprocess.run(
        ["qpdf", "--encrypt", USER_PASSWORD, OWNER_PASSWORD, "256", "--", paths["pdf"], paths["encrypted"]],
        check=True,
    )
    with open(paths["damaged"], "wb") as out:
        out.write(make_damaged(pdf))
    with open(os.path.join(folder, "truncated.pdf"), "wb") as out:
        out.write(make_truncated(pdf))
    return paths


# ---------------------------------------------------------------------------------------------
# Keys

SINGLE_KEYS = (
    ["Left", "Right", "Up", "Down", "PageUp", "PageDown", "Enter", "F1", "F2", "Esc", "Backspace", "*", "#"]
    + [str(d) for d in range(10)]
)
TEXTS = [
    USER_PASSWORD,
    OWNER_PASSWORD,
    "wrong",
    "1",
    "2",
    "7",
    "0",
    "999999",
    "-3",
    "rain",
    "RAIN",
    "the_librarian",
    "x" * 80,
    "copy.txt",
    "story.txt",
    "essay.pdf",
    "../../escape.txt",
    "a/b.txt",
    ".hidden",
    "%s%n",
]
WAITS = ["wait=500ms", "wait=3s", "wait=61s", "wait=2m", "wait=pagination", "wait=search", "wait=screen"]


def _leave(rng):
    return [rng.choice(["Esc", "F1", "F2", "Enter", "Esc", "Backspace"])]


def _random_keys(rng, count):
    return [rng.choice(SINGLE_KEYS + ["text=" + rng.choice(TEXTS)]) for _ in range(count)]


def _menu_path(rng):
    """The Menu, an entry by its number (sometimes a sub-menu's too), a few keys in whatever opened,
    then a way out: dialogs are entered and left, not only paged through."""
    path = ["F2", str(rng.randint(1, 6))]
    if rng.random() < 0.8:
        # Exit is the last Options entry: pressed now and then, not with every Options visit.
        second = rng.randint(1, 8)
        if path[1] == "5" and second == 8 and rng.random() < 0.7:
            second = rng.randint(1, 7)
        path.append(str(second))
    return path + _random_keys(rng, rng.randint(0, 6)) + _leave(rng)


def _find(rng):
    keys = ["F2", "3", "1", "text=" + rng.choice(["rain", "the", "RAIN", "zzz", "e"])]
    keys += rng.choice([[], ["Down"], ["Down", "Right"], ["Down", "Down", "Left"], ["Down", "Down", "Down", "Enter"]])
    return keys + ["F1", rng.choice(["wait=search", "wait=500ms", "F1", "Esc"]), rng.choice(["0", "8", "F1"])]


def _go_to_page(rng):
    return ["F2", "2", "5", "text=" + rng.choice(["1", "3", "60", "999", "0", "-1"]), rng.choice(["F1", "Enter", "F2"])]


def _open_document(rng):
    keys = [rng.choice(["F1", "F2,1,1"])]
    keys += [rng.choice(["Down", "Up", "Down", "Left", "Right"]) for _ in range(rng.randint(0, 6))]
    keys += [rng.choice(["Enter", "F1", "Esc", "F2"])]
    if rng.random() < 0.5:
        keys += ["Down", "text=" + rng.choice([USER_PASSWORD, OWNER_PASSWORD, "wrong"]), "F1"]
    return keys + [rng.choice(["wait=pagination", "Right"])]


def _password(rng):
    return [rng.choice(["Down", "Up"]), "text=" + rng.choice([USER_PASSWORD, OWNER_PASSWORD]), "F1"]


def _font(rng):
    keys = ["F2", "5", "3"] + [rng.choice(["Up", "Down", "Left", "Right"]) for _ in range(rng.randint(1, 8))]
    return keys + [rng.choice(["F1", "F1", "F2", "Esc"]), "wait=pagination"]


def _save_as(rng):
    keys = ["F2", "1", "2"] + rng.choice([[], ["text=" + rng.choice(TEXTS)], ["Down", "Right"], ["Down", "Down", "Left"]])
    return keys + [rng.choice(["F1", "Enter", "F2", "Esc"])]


def _playback(rng):
    mode = rng.choice(["4", "5", "6"])
    return ["F2", "4", mode, "F2", "4", "1", rng.choice(["wait=61s", "wait=2m", "wait=3s"]), rng.choice(["F1", "Right"])]


def _exit(rng):
    return ["F2", "5", "8"]


def _ctrl(rng):
    return ["Ctrl+" + rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ" if rng.random() < 0.3 else "AQ")]


# Weighted pieces of a script: paging and single keys most, then menu and dialog paths.
PIECES = [
    (30, lambda rng: [rng.choice(SINGLE_KEYS)]),
    (4, lambda rng: ["text=" + rng.choice(TEXTS)]),
    (3, lambda rng: [rng.choice(WAITS)]),
    (10, _menu_path),
    (2, _find),
    (2, _go_to_page),
    (2, _open_document),
    (1, _font),
    (1, _save_as),
    (1, _playback),
    (1, _ctrl),
    (0.15, _exit),
]


def generate(rng, count, document):
    """`count` items for `document`: the protected one gets its password now and then."""
    weights = [w for w, _ in PIECES]
    pieces = [p for _, p in PIECES]
    if document == "encrypted":
        weights.append(2)
        pieces.append(_password)
    items = []
    while len(items) < count:
        for item in rng.choices(pieces, weights)[0](rng):
            items.extend(item.split(","))
    return items[:count]


# ---------------------------------------------------------------------------------------------
# The sandbox and one run of the viewer

# Runs inside the new mount namespace: the folder stays writable, every other mount turns
# read-only, and a mount that cannot is a refusal to run at all.
SANDBOX_SETUP = r"""
set -e
mount --make-rprivate /
mount --bind "$MONKEY_ROOT" "$MONKEY_ROOT"
while read -r _ _ _ _ point _; do
  point=$(printf '%b' "$point")
  [ "$point" = "$MONKEY_ROOT" ] && continue
  mount -o remount,bind,ro "$point" || { echo "monkey: cannot make $point read-only" >&2; exit 97; }
done < /proc/self/mountinfo
exec "$@"
"""
SANDBOX_REFUSED = 97


class Sandbox:
    """A temporary folder with the documents, a home, the XDG folders and a storage card."""

    def __init__(self, binary, document, seed, device):
        self.binary = binary
        self.device = device
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="folian-monkey-"))
        home = os.path.join(self.root, "home")
        self.documents = os.path.join(home, "Documents")
        card = os.path.join(self.root, "media", "Card")
        for folder in (self.documents, os.path.join(self.documents, "Folder"), card, os.path.join(self.root, "tmp")):
            os.makedirs(folder)
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.paths = write_documents(self.documents, seed)
        shutil.copy(self.paths["pdf"], os.path.join(card, "card.pdf"))
        shutil.copy(self.paths["text"], os.path.join(self.documents, "Folder", "other.txt"))
        self.document = self.paths[document]
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "USER": os.environ.get("USER", "monkey"),
            "LANG": "C.UTF-8",
            "TMPDIR": os.path.join(self.root, "tmp"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_RUNTIME_DIR": runtime,
            "XDG_DOCUMENTS_DIR": self.documents,
            "FOLIAN_MEDIA_DIR": os.path.join(self.root, "media"),
            "MONKEY_ROOT": self.root,
            "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        }

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, items, timeout):
        """One viewer over `items`: (outcome, items played, standard error). Outcome is None for a run
        that went as designed, else what failed."""
        namespace = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        command = namespace + ["sh", "-c", SANDBOX_SETUP, "sandbox", self.binary, "--headless"]
        command += ["--device", self.device, "--keys", ",".join(items), self.document]
        try:
            done = subprocess.run(
                command, env=self.env, cwd=self.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT, timeout=timeout,
            )
        except subprocess.TimeoutExpired as expired:
            text = (expired.stdout or b"").decode("utf-8", "replace")
            return "hang", 0, text + "\nmonkey: the viewer did not end within %d s\n" % timeout
        text = done.stdout.decode("utf-8", "replace")
        if done.returncode == SANDBOX_REFUSED:
            sys.exit("monkey: the sandbox cannot be made here:\n" + text)
        played = len(items)
        for line in text.splitlines():
            if line.startswith(EARLY_END):
                played = int(line[len(EARLY_END) :].split()[0])
        return failure_of(done.returncode, text), played, text


def failure_of(code, text):
    """What went wrong, as a signature to shrink against, or None."""
    for line in text.splitlines():
        if line.startswith("SUMMARY: "):
            return line
    for line in text.splitlines():
        if "runtime error:" in line:
            return "UBSan: " + line.split(" runtime error:")[0] + " runtime error"
    if any(mark in text for mark in SANITIZER_MARKS):
        return "sanitizer report"
    if code < 0:
        return "killed by signal %d" % -code
    if code not in EXPECTED_EXITS:
        return "exit status %d" % code
    return None


def split_at_restarts(items):
    runs = [[]]
    for item in items:
        if item == "restart":
            runs.append([])
        else:
            runs[-1].append(item)
    return runs


# Keys that end the viewer while they are played (the desktop's Ctrl+Q quits at once), so the
# viewer never counts them: the next viewer goes on after them.
ENDING_KEYS = {"Ctrl+Q"}


def play(binary, document, items, seed, device, timeout_per_item, sandbox=None, messages=None):
    """Plays `items` in a fresh sandbox (or `sandbox`), starting the viewer again at each "restart"
    and after Exit. Returns (failure or None, standard error of the failing viewer, restarts).
    The viewer's message boxes go into the set `messages`, when given."""
    own = sandbox is None
    box = sandbox or Sandbox(binary, document, seed, device)
    restarts = 0
    try:
        for part in split_at_restarts(items):
            while True:
                outcome, played, text = box.run(part, TIMEOUT_BASE + timeout_per_item * len(part))
                if messages is not None:
                    messages.update(line for line in text.splitlines() if line.startswith("folian: message "))
                if outcome:
                    return outcome, text, restarts
                if played < len(part) and part[played] in ENDING_KEYS:
                    played += 1
                if played >= len(part):
                    break
                if played == 0:
                    return "the viewer ended before its first key", text, restarts
                restarts += 1
                part = part[played:]
        return None, "", restarts
    finally:
        if own:
            box.close()


# ---------------------------------------------------------------------------------------------
# Shrinking

def ddmin(items, fails, deadline):
    """Zeller's delta debugging: a 1-minimal sublist of `items` for which `fails` holds (or the
    smallest found by `deadline`)."""
    granularity = 2
    while len(items) >= 2 and time.monotonic() < deadline:
        size = len(items) // granularity
        chunks = [items[i : i + size] for i in range(0, len(items), size)] if size else [items]
        reduced = False
        for index in range(len(chunks)):
            if time.monotonic() >= deadline:
                break
            complement = [item for j, chunk in enumerate(chunks) if j != index for item in chunk]
            if fails(chunks[index]):
                items, granularity, reduced = chunks[index], 2, True
                break
            if len(chunks) > 2 and fails(complement):
                items, granularity, reduced = complement, max(granularity - 1, 2), True
                break
        if not reduced:
            if granularity >= len(items):
                break
            granularity = min(granularity * 2, len(items))
    return items


def shrink(args, document, history, signature):
    """The shortest key list found that fails with `signature`, from a fresh sandbox."""
    deadline = time.monotonic() + args.shrink_minutes * 60
    tries = [0]

    def fails(candidate):
        tries[0] += 1
        outcome, _, _ = play(args.binary, document, candidate, args.seed, args.device, args.timeout_per_item)
        return outcome == signature

    # The keys since the last restart alone, when they fail without what came before.
    last = split_at_restarts(history)[-1]
    start = last if fails(last) else history
    if not fails(start):
        print("monkey: the failure did not come back from a fresh start; the whole history is the reproducer")
        return history, tries[0]
    return ddmin(start, fails, deadline), tries[0]


# ---------------------------------------------------------------------------------------------
# Runs

def read_replay(path):
    """A regression file: "name: value" lines (document, and seed or device when not the default),
    then the keys, separated by commas or white space; "#" starts a comment line."""
    settings = {"seed": "1", "device": "smartphone"}
    items = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, colon, value = line.partition(":")
            if colon and name in ("document", "seed", "device"):
                settings[name] = value.strip()
            else:
                items += line.replace(",", " ").split()
    return settings, items


def monkey_document(args, document, seed):
    rng = random.Random("%d-%s" % (seed, document))
    sandbox = Sandbox(args.binary, document, seed, args.device)
    history = []
    messages = set()
    played = restarts = 0
    started = time.monotonic()
    try:
        while played < args.keys:
            items = generate(rng, min(args.chunk, args.keys - played), document)
            outcome, text, exits = play(
                args.binary, document, items, seed, args.device, args.timeout_per_item, sandbox, messages
            )
            history += items
            restarts += exits
            if outcome:
                print("monkey: %s FAILED after %d keys (seed %d): %s" % (document, played + len(items), seed, outcome))
                print(text[-6000:], flush=True)
                return document, outcome, history
            history.append("restart")
            played += len(items)
            if played % PROGRESS_EVERY < len(items) and played < args.keys:
                print("monkey: %s: %d keys so far, %.0f s" % (document, played, time.monotonic() - started), flush=True)
    finally:
        sandbox.close()
    print(
        "monkey: %s: %d keys, %d viewer starts after Exit, %d kinds of message box, %.0f s"
        % (document, played, restarts, len(messages), time.monotonic() - started),
        flush=True,
    )
    if args.verbose:
        print("\n".join(sorted(messages)), flush=True)
    return document, None, history


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True, help="the viewer, best built with the asan preset")
    parser.add_argument("--keys", type=int, default=5000, help="items to play per document")
    parser.add_argument("--seed", type=int, default=1, help="the seed of the keys and the documents")
    parser.add_argument("--documents", default=",".join(DOCUMENTS), help="which of: " + ",".join(DOCUMENTS))
    parser.add_argument("--device", default="smartphone")
    parser.add_argument("--jobs", type=int, default=1, help="documents played at once")
    parser.add_argument("--chunk", type=int, default=400, help="items per viewer start")
    parser.add_argument("--timeout-per-item", type=float, default=0.5, help="seconds per item, above one minute")
    parser.add_argument("--shrink-minutes", type=float, default=20)
    parser.add_argument("--verbose", action="store_true", help="list the message boxes each document met")
    parser.add_argument("--replay", help="a regression file: plays it once and fails as it fails")
    args = parser.parse_args()
    args.binary = os.path.realpath(args.binary)

    if args.replay:
        settings, items = read_replay(args.replay)
        outcome, text, _ = play(
            args.binary, settings["document"], items, int(settings["seed"]), settings["device"], args.timeout_per_item
        )
        if outcome:
            print(text[-6000:])
            print("monkey: replay of %s FAILED: %s" % (args.replay, outcome))
            return 1
        print("monkey: replay of %s: %d keys, no fault" % (args.replay, len(items)))
        return 0

    print("monkey: seed %d, %d keys per document, device %s" % (args.seed, args.keys, args.device), flush=True)
    failures = 0
    documents = args.documents.split(",")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda document: monkey_document(args, document, args.seed), documents))
    for name, outcome, history in results:
        if not outcome:
            continue
        failures += 1
        reproducer, tries = shrink(args, name, history, outcome)
        print("monkey: reproducer for %s (%d keys, %d shrinking runs); replay with --replay FILE holding:" % (
            name, len(reproducer), tries))
        print("document: %s\nseed: %d\ndevice: %s\n%s" % (name, args.seed, args.device, ",".join(reproducer)))
        sys.stdout.flush()
    print("monkey: %d passed, %d failed" % (len(documents) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
