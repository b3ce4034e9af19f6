#!/usr/bin/env python3
"""The ranking service's HTTP figures, as Google Benchmark JSON rows.

  bench/ranking_bench.py OUT.json BUILD_DIR

Starts scripts/ranking-server (a Redis primary and replica, three sentinels,
one rankd pinned to two CPUs) on 127.0.0.1, then, each bounded in time:
  redis/zrevrange, redis/zadd   redis-benchmark's own figures on the primary
  ranking/reads                 GET /v1/boards/shooter?top=10 through wrk
  ranking/submissions           signed runs accepted for checking (202), wrk
  ranking/failover              the primary killed under a stream of sends:
                                time until acknowledged again, none lost
Load generators run on two other CPUs, the Redis primary and replica on two
more. On a machine shared with other work, two CPUs named with taskset are
not two CPUs had: every process measured (rankd, Redis, wrk and
redis-benchmark alike) runs under SCHED_FIFO where this user may set it
(ALIFTAXI_RANKING_BENCH_RT=0: not), so that it is not queued behind other
work on its CPUs. Stops everything it started.
"""
import http.client
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECONDS = int(os.environ.get("ALIFTAXI_RANKING_BENCH_SECONDS", "5"))
CONNECTIONS = 32


def cpus():
    """Two CPUs for rankd, two for the load and two for Redis, from those this process may use."""
    mine = sorted(os.sched_getaffinity(0))
    if len(mine) < 6:
        every = ",".join(map(str, mine))
        return every, every, every
    return f"{mine[-2]},{mine[-1]}", f"{mine[-4]},{mine[-3]}", f"{mine[-6]},{mine[-5]}"


def realtime_ok():
    """Whether the measured processes may run under SCHED_FIFO here."""
    if os.environ.get("ALIFTAXI_RANKING_BENCH_RT", "1") == "0":
        return False
    return subprocess.run(["chrt", "-f", "10", "true"], capture_output=True).returncode == 0


RT = []  # the prefix that runs a load generator under SCHED_FIFO, when allowed


def place(pid, cpu_list):
    """Pins every thread of a running process, and gives them SCHED_FIFO when allowed."""
    subprocess.run(["taskset", "-a", "-p", "-c", cpu_list, str(pid)], capture_output=True, check=True)
    if RT:
        subprocess.run(["chrt", "-a", "-f", "-p", "10", str(pid)], capture_output=True, check=True)


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def row(name, seconds, **figures):
    return dict({"name": name, "run_name": name, "run_type": "iteration", "iterations": 1,
                 "real_time": seconds * 1e3, "cpu_time": seconds * 1e3, "time_unit": "ms"}, **figures)


def failed(name, why):
    return {"name": name, "run_name": name, "run_type": "iteration", "error_occurred": True,
            "error_message": why, "real_time": 0, "cpu_time": 0, "time_unit": "ms", "iterations": 0}


def redis_benchmark(port, load_cpus, command):
    out = subprocess.run(RT + ["taskset", "-c", load_cpus, "redis-benchmark", "-h", "127.0.0.1", "-p", str(port),
                          "-c", str(CONNECTIONS), "-n", "100000", "-r", "100000", "--csv"] + command,
                         capture_output=True, text=True, timeout=120).stdout.strip().splitlines()
    head = [h.strip('"') for h in out[0].split(",")]
    values = dict(zip(head, [v.strip('"') for v in out[-1].split(",")]))
    return float(values["rps"]), float(values["p50_latency_ms"]), float(values["p99_latency_ms"])


def wrk(port, load_cpus, *args):
    out = subprocess.run(RT + ["taskset", "-c", load_cpus, "wrk", "-t2", f"-c{CONNECTIONS}", f"-d{SECONDS}s",
                          "--latency", "-s", os.path.join(ROOT, "bench/ranking_load.lua"),
                          f"http://127.0.0.1:{port}/", "--"] + list(args),
                         capture_output=True, text=True, timeout=SECONDS + 60).stdout
    return json.loads([l for l in out.splitlines() if l.startswith("{")][-1])


def sign(build, port, players, runs, path):
    subprocess.run([os.path.join(build, "bench/ranking_signer"), str(port), str(players), str(runs), path],
                   check=True, timeout=300)
    with open(path) as f:
        return [l.rstrip("\n").split("\t", 2) for l in f]


def send(conn, line):
    player, signature, body = line
    conn.request("POST", "/v1/boards/shooter/runs", body,
                 {"X-Alif-Player": player, "X-Alif-Signature": signature, "Content-Type": "application/json"})
    r = conn.getresponse()
    return r.status, json.loads(r.read() or b"{}")


def failover(port, data, lines):
    """Sequential sends, each resent until answered; the primary killed after 2 s."""
    ports = {}
    with open(os.path.join(data, "ports")) as f:
        for l in f:
            name, p, pid = l.split()
            ports.setdefault(name, int(pid))
    acked, killed, back, sent = [], None, None, 0
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    begun = time.monotonic()
    for line in lines:
        now = time.monotonic()
        if killed is None and now - begun > 2:
            os.kill(ports["primary"], signal.SIGKILL)
            killed = now
        if killed is not None and (back is not None and now - back > 2 or now - killed > 20):
            break
        sent += 1
        while True:
            t = time.monotonic()
            try:
                status, body = send(conn, line)
            except (OSError, http.client.HTTPException):
                conn.close()
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
                status, body = 0, {}
            if status in (200, 202):
                acked.append(body.get("run_id", ""))
                if killed is not None and back is None and t > killed:
                    back = time.monotonic()
                break
            if status not in (0, 503) or time.monotonic() - t > 30:
                break
            time.sleep(0.05)
    # Every acknowledged run is still known to the service.
    lost = 0
    for run_id in acked:
        conn.request("GET", f"/v1/runs/{run_id}")
        r = conn.getresponse()
        r.read()
        lost += r.status != 200
    return (back - killed) if back and killed else None, len(acked), lost, sent


def main(out_path, build):
    rankd_cpus, load_cpus, redis_cpus = cpus()
    if realtime_ok():
        RT.extend(["chrt", "-f", "10"])
    rows = []
    port = free_port()
    data = tempfile.mkdtemp(prefix="aliftaxi-ranking-bench-")
    server = subprocess.Popen(
        [os.path.join(ROOT, "scripts/ranking-server"), "--no-build", "--build-dir", build, "--port", str(port),
         "--data", data, "--rankd-cpus", rankd_cpus, "--workers", "0", "--",
         "--player-rate", "0", "--address-rate", "0", "--http-threads", "64"],
        stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        if "ranking service on" not in line:
            raise RuntimeError("scripts/ranking-server did not start")
        primary = None
        with open(os.path.join(data, "ports")) as f:
            for l in f:
                name, p, pid = l.split()
                if name == "primary":
                    primary = int(p)
                # The sentinels too: one kept waiting behind other work
                # would take the primary for gone and fail it over mid-row.
                if name in ("primary", "replica", "sentinel"):
                    place(int(pid), redis_cpus)
                if name == "rankd":
                    place(int(pid), rankd_cpus)

        def redis_rows():
            for name, command in (("redis/zrevrange", ["ZREVRANGE", "{b:bench}:z", "0", "9", "WITHSCORES"]),
                                  ("redis/zadd", ["ZADD", "{b:bench}:z", "__rand_int__", "m:__rand_int__"])):
                try:
                    rps, p50, p99 = redis_benchmark(primary, load_cpus, command)
                    rows.append(row(name, p50 / 1e3, per_s=rps, p50_ms=p50, p99_ms=p99))
                except Exception as e:  # a figure missing is reported, the rest goes on
                    rows.append(failed(name, str(e)))

        redis_rows()
        floor = {r["name"]: r.get("per_s") for r in rows}

        # Reads: a board of 200 players, the top 10.
        lines = sign(build, port, 200, 200 + 60000, os.path.join(data, "signed"))
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        for l in lines[:200]:
            send(conn, l)
        try:
            r = wrk(port, load_cpus, "read", "/v1/boards/shooter?top=10")
            ok = r["statuses"].get("200", 0)
            per_s = ok / r["seconds"]
            vs = per_s / floor["redis/zrevrange"] if floor.get("redis/zrevrange") else 0
            rows.append(row("ranking/reads", r["p50_ms"] / 1e3, per_s=per_s, p50_ms=r["p50_ms"],
                            p99_ms=r["p99_ms"], of_redis=vs, budget_min_per_s=20000, budget_max_p99_ms=10,
                            met=int(per_s >= 20000 and r["p99_ms"] < 10 and vs >= 1 / 3)))
        except Exception as e:
            rows.append(failed("ranking/reads", str(e)))

        # Submissions: each signed line once; only 202s count.
        with open(os.path.join(data, "runs"), "w") as f:
            for l in lines[200:]:
                f.write("\t".join(l) + "\n")
        try:
            r = wrk(port, load_cpus, "submit", os.path.join(data, "runs"), "2")
            accepted = r["statuses"].get("202", 0)
            per_s = accepted / r["seconds"]
            vs = per_s / floor["redis/zadd"] if floor.get("redis/zadd") else 0
            rows.append(row("ranking/submissions", r["p50_ms"] / 1e3, per_s=per_s, p50_ms=r["p50_ms"],
                            p99_ms=r["p99_ms"], of_redis=vs, sent_more_than_signed=int(r["requests"] > r["lines"]),
                            budget_min_per_s=5000, budget_max_p99_ms=10,
                            met=int(per_s >= 5000 and r["p99_ms"] < 10 and vs >= 1 / 3)))
        except Exception as e:
            rows.append(failed("ranking/submissions", str(e)))

        try:
            more = sign(build, port, 20, 5000, os.path.join(data, "failover"))
            seconds, acked, lost, sent = failover(port, data, more)
            if seconds is None:
                rows.append(failed("ranking/failover", "nothing was acknowledged after the primary went"))
            else:
                rows.append(row("ranking/failover", seconds, acknowledged=acked, lost=lost, sent=sent,
                                budget_max_s=10, met=int(seconds < 10 and lost == 0)))
        except Exception as e:
            rows.append(failed("ranking/failover", str(e)))
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            server.kill()
        subprocess.run(["rm", "-rf", data])
    with open(out_path, "w") as f:
        json.dump({"context": {"rankd_cpus": rankd_cpus, "load_cpus": load_cpus, "redis_cpus": redis_cpus,
                               "scheduling": "SCHED_FIFO" if RT else "normal"},
                   "benchmarks": rows}, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1], os.path.abspath(sys.argv[2]))
