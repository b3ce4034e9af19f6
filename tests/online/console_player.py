"""A player of the game through its console: one aliftaxi --console process
on a data folder of its own, a command at a time, and a bot that plays a
shooter run on the lane buttons (steering toward the next letter's row)."""
import json
import subprocess
import time


class console_game:
    def __init__(self, game, data_dir, url=None, seed=1, extra=()):
        args = [game, "--console", "--seed", str(seed), "--data-dir", data_dir]
        if url:
            args += ["--ranking-url", url]
        args += list(extra)
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def say(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline()
        if not answer:
            raise RuntimeError("the game ended at: " + line)
        return answer.rstrip("\n")

    def ok(self, line):
        answer = self.say(line)
        if answer != "ok":
            raise RuntimeError(line + " => " + answer)

    def sends(self):
        return json.loads(self.say("ranking sends"))

    def wait_sends(self, done, seconds=30.0):
        """Frames while the sends go out, until done(sends) or the time is up."""
        end = time.time() + seconds
        while True:
            s = self.sends()
            if done(s) or time.time() > end:
                return s
            self.ok("frame")
            time.sleep(0.05)

    def board(self, board, window="all", seconds=15.0, want=None):
        end = time.time() + seconds
        while True:
            answer = self.say("ranking online %s %s" % (board, window))
            if answer != "offline":
                rows = json.loads(answer)
                if want is None or want(rows) or time.time() > end:
                    return rows
            elif time.time() > end:
                return None
            self.ok("frame")
            time.sleep(0.1)

    def quit(self):
        try:
            self.p.stdin.write("quit\n")
            self.p.stdin.flush()
        except BrokenPipeError:
            pass
        return self.p.wait(timeout=30)

    def steer(self):
        """One bot step: toward the row of the next letter."""
        nxt = int(self.say("get gamemanager.kananum")) + 1
        rows = json.loads(self.say('list "t (%d)(Clone)"' % nxt))
        if not rows:  # the practice's feeder letters drift in along a lane
            rows = json.loads(self.say('list "drift (%d)(Clone)"' % nxt))
        lane = int(self.say("get gamemanager.playerposition"))
        if rows:
            want = round((3.6 - rows[0]["y"]) / 1.2) + 1
            # Lane numbers grow downward; "up" moves to a higher number.
            if lane < want:
                self.say("press playerup.playerup1")
            elif lane > want:
                self.say("press playerdown.playerdown1")

    def enter(self, button):
        # Tokens are set once, before the first frame: what the console sets
        # between frames is not input, and a recording made over it would
        # not replay to the same state.
        if self.say("store get playtoken") == "missing":
            self.ok("store set playtoken int 9")
        self.ok("load title")
        self.ok("frame")
        self.ok("press %s" % button)
        self.ok("frame")
        self.ok("frame")

    def play(self, button, over, steer_from=0, frames_a_step=2):
        """Enters a mode from the title and plays until over() says it ended;
        the bot steers only from step `steer_from` on (a weaker player)."""
        self.enter(button)
        for step in range(20000):
            if over():
                break
            if step >= steer_from:
                self.steer()
            self.ok("frame %d" % frames_a_step)
        self.ok("frame")

    def play_shooter(self, steer_from=0):
        """A shooter run to its finish panel; its score."""
        self.play("card9comsean.LoadingNewScene", lambda: self.say("shown gamemanager.finish") == "true", steer_from)
        return int(self.say("text score"))

    def play_practice(self, idle_steps=0):
        """A practice until its clock stops; its time (idle steps first make it slower)."""
        self.play("stagesean.LoadingNewScene", lambda: self.say("get timer.pouse") == "true", idle_steps)
        return float(self.say("get timer.time"))
