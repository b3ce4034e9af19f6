"""The service down during a send: nothing listens at first (the send waits,
the game plays on and says so in one log line), then the service answers
503 with Retry-After for a while, then it takes the send: it is sent once.
usage: service_down.py GAME WORKDIR"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from console_player import console_game  # noqa: E402
from fake_service import fake_service  # noqa: E402
from services import checks, free_port  # noqa: E402

game, work = sys.argv[1:3]
check = checks(work)


port = free_port()
g = console_game(game, os.path.join(work, "player"), "http://127.0.0.1:%d" % port)
g.ok("load title")
g.ok("frame")
g.ok("store set best.shooter int 120")
g.ok("frame")
begun = time.time()
for _ in range(40):
    g.ok("frame")
    time.sleep(0.05)
check("frames go on while the service cannot be reached", time.time() - begun < 10)
check("the send waits", [s["state"] for s in g.sends()] == ["waiting"], g.sends())
check("offline: no rows to show", g.say("ranking online shooter all") == "offline")

service = fake_service(port=port)
service.down_until = float("inf")  # up, but answering 503 with Retry-After
try:
    g.wait_sends(lambda s: service.refused >= 1, 60)
    service.down_until = 0.0
    sends = g.wait_sends(lambda s: s and s[0]["state"] == "verified", 60)
    check("once the service is back the send is taken and verified", [s["state"] for s in sends] == ["verified"], sends)
    check("the 503s were answered and retried", service.refused >= 1, service.refused)
    check("it made one row", [r[2] for r in service.rows] == [120], service.rows)
    check("the game ends cleanly", g.quit() == 0)
    log = open(os.path.join(work, "player", "aliftaxi.log"), encoding="utf-8").read()
    # One line when it goes, one when it answers again; not one a retry (a
    # read answered between the refused writes is a return, and may show).
    said = [l for l in log.splitlines() if "cannot be reached" in l or "answers again" in l]
    check("the log says when the service cannot be reached and when it answers again, not at every retry",
          said and "cannot be reached" in said[0] and "answers again" in said[-1] and len(said) <= 4
          and all(("cannot" in a) != ("cannot" in b) for a, b in zip(said, said[1:])), log)
finally:
    service.stop()
check.done()
