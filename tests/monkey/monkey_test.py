"""The monkey run's own parts: the keys it generates, how it judges a run, the restarts after Exit,
its sandbox and its shrinking, with a stand-in viewer where a viewer is needed."""

import os
import random
import sys
import tempfile
import textwrap
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import monkey  # noqa: E402

KEY_NAMES = set(monkey.SINGLE_KEYS) | set(monkey.WAITS) | {"Ctrl+" + c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}


class Keys(unittest.TestCase):
    def test_scripts_hold_only_items_the_viewer_knows_and_repeat_with_their_seed(self):
        for document in monkey.DOCUMENTS:
            items = monkey.generate(random.Random(7), 3000, document)
            self.assertEqual(len(items), 3000)
            for item in items:
                self.assertTrue(item in KEY_NAMES or item.startswith("text="), item)
                self.assertNotIn(",", item)
                self.assertNotIn(" ", item)
            self.assertEqual(items, monkey.generate(random.Random(7), 3000, document))
            self.assertNotEqual(items, monkey.generate(random.Random(8), 3000, document))

    def test_dialogs_are_entered_and_exit_is_pressed_now_and_then(self):
        items = monkey.generate(random.Random(3), 20000, "encrypted")
        text = "," + ",".join(items) + ","
        for path, least in ((",F2,5,8,", 5), (",F2,3,1,", 50), (",F2,5,3,", 20), ("text=reader", 50)):
            self.assertGreaterEqual(text.count(path), least, path)
        self.assertLess(text.count(",F2,5,8,"), 400)


class Judging(unittest.TestCase):
    def test_failures_are_named_by_what_went_wrong(self):
        cases = [
            (0, "folian: message \"Error\": something\n", None),
            (4, "folian: cannot open x: damaged\n", None),
            (5, "", None),
            (
                -6,
                "==1==ERROR: AddressSanitizer: heap-use-after-free\nSUMMARY: AddressSanitizer: "
                "heap-use-after-free /src/a.cpp:10 in F\n",
                "SUMMARY: AddressSanitizer: heap-use-after-free /src/a.cpp:10 in F",
            ),
            (1, "/src/b.cpp:3:7: runtime error: signed integer overflow\n", "UBSan: /src/b.cpp:3:7: runtime error"),
            (-11, "", "killed by signal 11"),
            (1, "", "exit status 1"),
            (0, "==2==WARNING: AddressSanitizer failed to allocate\n", "sanitizer report"),
        ]
        for code, text, expected in cases:
            self.assertEqual(monkey.failure_of(code, text), expected, (code, text))

    def test_replay_files_name_document_seed_and_device_then_keys(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "case.keys")
            with open(path, "w", encoding="utf-8") as out:
                out.write("# why\ndocument: pdf\nseed: 4\nRight,Left\nF2 5 restart\n  Enter\n")
            settings, items = monkey.read_replay(path)
        self.assertEqual(settings, {"document": "pdf", "seed": "4", "device": "smartphone"})
        self.assertEqual(items, ["Right", "Left", "F2", "5", "restart", "Enter"])
        self.assertEqual(monkey.split_at_restarts(items), [["Right", "Left", "F2", "5"], ["Enter"]])


# A stand-in for the viewer: it logs each start's keys in its HOME, tries to write beside the
# test's own folder, and "exits" after the item EXIT as the viewer's Exit does, or hangs at HANG.
STAND_IN = """\
#!{python}
import os, sys, time
keys = sys.argv[sys.argv.index("--keys") + 1].split(",")
with open(os.path.join(os.environ["HOME"], "starts.log"), "a") as log:
    log.write(",".join(keys) + "\\n")
try:
    open({outside!r}, "w").write("escaped")
except OSError:
    pass
for index, key in enumerate(keys):
    if key == "HANG":
        time.sleep(60)
    if key == "EXIT":
        print("folian: the viewer ended after %d items of --keys; the rest were not played" % (index + 1),
              file=sys.stderr)
        sys.exit(0)
    if key == "CRASH":
        print("SUMMARY: AddressSanitizer: SEGV /src/x.cpp:1 in Crash", file=sys.stderr)
        sys.exit(-6 & 0xFF)
"""


class WithStandIn(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.outside = os.path.join(self.folder, "outside.txt")
        self.binary = os.path.join(self.folder, "folian")
        with open(self.binary, "w", encoding="utf-8") as out:
            out.write(STAND_IN.format(python=sys.executable, outside=self.outside))
        os.chmod(self.binary, 0o755)

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def starts(self, items, timeout_per_item=0.5):
        box = monkey.Sandbox(self.binary, "text", 1, "smartphone")
        try:
            outcome, _, restarts = monkey.play(self.binary, "text", items, 1, "smartphone", timeout_per_item, box)
            log = os.path.join(box.env["HOME"], "starts.log")
            with open(log, encoding="utf-8") if os.path.exists(log) else open(os.devnull) as starts:
                return outcome, restarts, starts.read().split()
        finally:
            box.close()

    def test_exit_starts_the_viewer_again_with_the_rest_and_restart_starts_the_next(self):
        outcome, restarts, starts = self.starts(["Right", "EXIT", "Left", "EXIT", "restart", "Up"])
        self.assertIsNone(outcome)
        self.assertEqual(restarts, 1)
        self.assertEqual(starts, ["Right,EXIT,Left,EXIT", "Left,EXIT", "Up"])

    def test_nothing_is_written_outside_the_sandbox(self):
        self.starts(["Right"])
        self.assertFalse(os.path.exists(self.outside))

    def test_a_crash_and_a_hang_fail_the_run(self):
        self.assertEqual(self.starts(["Right", "CRASH"])[0], "SUMMARY: AddressSanitizer: SEGV /src/x.cpp:1 in Crash")
        base = monkey.TIMEOUT_BASE
        monkey.TIMEOUT_BASE = 3
        try:
            self.assertTrue(self.starts(["HANG"], timeout_per_item=0)[0].startswith("hang"))
        finally:
            monkey.TIMEOUT_BASE = base


class Shrinking(unittest.TestCase):
    def test_delta_debugging_keeps_only_the_items_the_failure_needs(self):
        items = [str(i) for i in range(300)]

        def fails(candidate):
            return "17" in candidate and "230" in candidate and candidate.index("17") < candidate.index("230")

        self.assertEqual(monkey.ddmin(items, fails, time.monotonic() + 60), ["17", "230"])
        self.assertEqual(monkey.ddmin(["x", "17", "230"], fails, time.monotonic() - 1), ["x", "17", "230"])


if __name__ == "__main__":
    unittest.main()
