"""A small, fast stand-in for the ranking service on a free loopback port:
registers players (one id a key), takes runs (one row a nonce; the same
nonce again answers the first answer, with another body 409), answers every
run verified when polled, and can be told to answer 503 for a while. It
checks no signature: the kill test is about rows, not trust."""
import hashlib
import http.server
import json
import random
import threading
import time


class fake_service:
    def __init__(self, delay=0.03, port=0):
        self.rows = []            # (player, board, value, nonce)
        self.answers = {}         # nonce -> (body, status, answer)
        self.down_until = 0.0
        self.refused = 0          # 503s answered
        self.delay = delay
        self.lock = threading.Lock()
        owner = self

        class handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def answer(self, status, obj):
                data = json.dumps(obj).encode()
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                if status == 503:
                    self.send_header("Retry-After", "0")
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                if self.path.startswith("/v1/runs/"):
                    return self.answer(200, {"status": "verified", "rank": 1})
                return self.answer(200, {"rows": []})

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                time.sleep(random.random() * owner.delay)  # kills land inside calls too
                if time.time() < owner.down_until:
                    owner.refused += 1
                    return self.answer(503, {"error": "unavailable", "message": "down"})
                try:
                    j = json.loads(body)
                except ValueError:
                    return self.answer(400, {"error": "malformed", "message": "not JSON"})
                if self.path == "/v1/players":
                    pid = "p" + hashlib.sha256(j["public_key"].encode()).hexdigest()[:16]
                    return self.answer(201, {"player_id": pid})
                player = self.headers.get("X-Alif-Player", "")
                board = self.path.split("/")[3]
                with owner.lock:
                    first = owner.answers.get(j["nonce"])
                    if first:
                        status, reply = (first[1], first[2]) if first[0] == body else (409, {"error": "nonce-reused"})
                    else:
                        owner.rows.append((player, board, j["value"], j["nonce"]))
                        status, reply = 202, {"run_id": j["nonce"], "status": "checking"}
                        owner.answers[j["nonce"]] = (body, status, reply)
                return self.answer(status, reply)

        class server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass  # a game killed mid-call leaves a broken pipe: expected here

        self.server = server(("127.0.0.1", port), handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d" % self.port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
