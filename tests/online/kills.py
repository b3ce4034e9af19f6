"""Killed at any moment of a send, no send is lost and none appears twice.
Each round starts the console build on one data folder against the fake
service, makes a new best (so a new send), lets frames go by and kills the
game with SIGKILL after a random time (before the outbox write, during the
call, after the service took it but before the answer was kept, ...). At
the end a last game sends what is left; every send any round saw must be
in the outbox once, final, and on the service once.
usage: kills.py GAME WORKDIR [ROUNDS]"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_service import fake_service  # noqa: E402

game, work = sys.argv[1:3]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 200
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
folder = os.path.join(work, "player")
service = fake_service()
rng = random.Random(int(os.environ.get("KILL_SEED", "23")))
seen = {}  # value -> board, every send a round's game listed


def start():
    return subprocess.Popen([game, "--console", "--data-dir", folder, "--ranking-url", service.url],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, bufsize=1)


def note(answer):
    try:
        for s in json.loads(answer):
            seen[s["value"]] = s["board"]
    except ValueError:
        pass


try:
    for n in range(1, rounds + 1):
        p = start()
        lines = ["ranking sends", "store set best.shooter int %d" % n] + ["frame"] * 40 + ["ranking sends"]
        after = rng.random() * 0.25
        timer = threading.Timer(after, lambda: p.send_signal(signal.SIGKILL))
        timer.start()
        try:
            for line in lines:
                p.stdin.write(line + "\n")
                p.stdin.flush()
                answer = p.stdout.readline()
                if not answer:
                    break
                if line == "ranking sends":
                    note(answer)
                if line == "frame":
                    time.sleep(0.004)
        except (BrokenPipeError, OSError):
            pass
        timer.cancel()
        if p.poll() is None:
            p.send_signal(signal.SIGKILL)
        p.wait()

    # The last game, left alone, sends everything still waiting.
    p = start()
    sends = []
    end = time.time() + 120
    while time.time() < end:
        p.stdin.write("ranking sends\n")
        p.stdin.flush()
        sends = json.loads(p.stdout.readline())
        if sends and all(s["state"] == "verified" for s in sends):
            break
        p.stdin.write("frame\n")
        p.stdin.flush()
        p.stdout.readline()
        time.sleep(0.02)
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait(timeout=30)
finally:
    service.stop()

values = [s["value"] for s in sends]
rows = [r[2] for r in service.rows]
problems = []
if any(v not in values for v in seen):
    problems.append("lost: %s" % sorted(v for v in seen if v not in values))
if len(values) != len(set(values)):
    problems.append("twice in the outbox: %s" % sorted(v for v in set(values) if values.count(v) > 1))
if any(s["state"] != "verified" for s in sends):
    problems.append("not final: %s" % [s for s in sends if s["state"] != "verified"])
if sorted(rows) != sorted(values):
    problems.append("service rows %s against outbox %s" % (sorted(rows), sorted(values)))
print("%d rounds killed, %d sends made, %d rows on the service" % (rounds, len(values), len(rows)))
for p in problems:
    print("FAIL " + p)
sys.exit(1 if problems else 0)
