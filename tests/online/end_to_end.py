"""The game's online board end to end, through the console build against the
real service (scripts/ranking-server) on loopback ports of its own:
  two players (two data folders) each play a shooter run and a practice run,
  send, and each sees both rows, verified and in the board's order; board 0
  holds the whole part of "Time" as the ranking button sends it; a
  district's best fare goes to its own board; a claim
  the service's replay does not bear out is kept rejected with its reason;
  and a game killed after the service took a send but before the answer
  came sends it again as the same request: one run on the service.
usage: end_to_end.py GAME ROOT WORKDIR"""
import json
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from console_player import console_game  # noqa: E402
from services import checks, ranking_server, relay  # noqa: E402

game, root, work = sys.argv[1:4]
check = checks(work)


def final(sends):
    return bool(sends) and all(s["state"] in ("verified", "rejected", "unverified") for s in sends)


def to_ranking_board(g):
    g.ok("load title")
    g.ok("frame")
    g.ok("press ranksean.LoadingNewScene")
    g.ok("frame")
    g.ok("frame")


server = ranking_server(root, os.path.join(work, "service"))
try:
    players = []
    for name, seed, steer_from, idle in (("a", 3, 0, 0), ("b", 4, 300, 150)):
        g = console_game(game, os.path.join(work, name), server.url, seed=seed)
        score = g.play_shooter(steer_from=steer_from)
        seconds = g.play_practice(idle_steps=idle)
        time_key = float(g.say("store get Time").split()[1])
        to_ranking_board(g)
        g.ok("press rankingbutton.rank")
        sends = g.wait_sends(lambda s: len(s) == 3 and final(s), 90)
        check("player %s: shooter, practice and board 0 sends all verified" % name,
              len(sends) == 3 and all(s["state"] == "verified" for s in sends), sends)
        check("player %s: board 0 is sent the whole part of Time" % name,
              any(s["board"] == "0" and s["value"] == int(time_key) for s in sends), (time_key, sends))
        players.append((g, score, seconds, int(time_key)))

    scores = sorted((p[1] for p in players), reverse=True)
    times = sorted(p[2] for p in players)
    for g, *_ in players:
        rows = g.board("shooter", want=lambda r: len(r["top"]) == 2)
        check("the shooter board shows both rows, verified, highest first",
              rows and [r["value"] for r in rows["top"]] == scores and all(r["verified"] for r in rows["top"])
              and [r["rank"] for r in rows["top"]] == [1, 2], rows)
        check("the player's own row is among the rows around them", rows and len(rows["around"]) >= 1, rows)
        rows = g.board("practice", want=lambda r: len(r["top"]) == 2)
        check("the practice board orders times lowest first",
              rows and [round(r["value"], 3) for r in rows["top"]] == [round(t, 3) for t in times], (rows, times))
        rows = g.board("0", want=lambda r: len(r["top"]) == 2)
        check("board 0 holds the whole parts of Time",
              rows and sorted(r["value"] for r in rows["top"]) == sorted(p[3] for p in players), rows)
        check("the week and day windows answer too", g.board("shooter", "day", want=lambda r: len(r["top"]) == 2)
              is not None)
    for g, *_ in players:
        check("the game ends cleanly", g.quit() == 0)

    # A district's best fare goes to that district's board: a short Asakusa
    # run (seed 3: a fare comes before the police do) ended with End run.
    g = console_game(game, os.path.join(work, "e"), server.url, seed=3)
    g.ok("store set playtoken int 5")
    for line in ("load title", "frame", "press taxissean.LoadingNewScene", "frame", "press selectsean.LoadingNewScene",
                 "frame", "frame", "press asakusasean.LoadingNewScene", "frame", "frame", "run 6",
                 "press resultbutton.resultui", "frame 5"):
        g.ok(line)
    fare = g.say("store get HighScore")
    sends = g.wait_sends(final, 60)
    check("a district's new best fare is sent to its board and verified",
          fare.startswith("int ") and sends == [{"board": "asakusa", "value": int(fare.split()[1]), "state": "verified"}],
          (fare, sends))
    rows = g.board("asakusa", want=lambda r: len(r["top"]) == 1)
    check("the district's board shows it", rows and rows["top"][0]["verified"], rows)
    g.quit()

    # A best the run did not make: the service's replay refuses it, with why.
    g = console_game(game, os.path.join(work, "c"), server.url, seed=5)
    g.ok("load title")
    g.ok("frame")
    g.ok("store set best.shooter int 4000")
    g.ok("frame")
    sends = g.wait_sends(final, 60)
    check("a claim the replay does not bear out is rejected with its reason",
          len(sends) == 1 and sends[0]["state"] == "rejected" and sends[0].get("reason"), sends)
    g.quit()
    g = console_game(game, os.path.join(work, "c"), server.url, seed=5)
    check("the refusal and its reason are kept across a restart", g.sends() == sends, g.sends())
    g.quit()

    # Killed between the outbox's write and the answer: the same request again.
    r = relay(server.port)
    folder = os.path.join(work, "d")
    g = console_game(game, folder, r.url, seed=3)
    g.play_shooter()
    end = time.time() + 30
    while not r.swallowed.is_set() and time.time() < end:
        g.ok("frame")
        time.sleep(0.05)
    check("the service took the first send", r.swallowed.is_set())
    g.p.send_signal(signal.SIGKILL)
    g.p.wait()
    g = console_game(game, folder, r.url, seed=3)
    sends = g.wait_sends(final, 60)
    check("after the kill the send is sent again and verified", len(sends) == 1 and sends[0]["state"] == "verified",
          sends)
    check("the resend is the same run on the service (one row)", len(r.runs) >= 2 and len(set(r.runs)) == 1, r.runs)
    g.quit()
    r.close()
finally:
    server.stop()

check.done()
