"""A local HTTPS server for tests, on 127.0.0.1 only.

Serves the files of a folder and a few fixed routes, and records each request's path and
User-Agent as one JSON line in <folder>/requests.jsonl. Writes its port into <folder>/port once it
listens. Ends by itself when the process that started it is gone.

Routes:
  /files/<name>     the file <folder>/files/<name>, or 404
  /status/<code>    an answer with that status
  /redirect/<n>     302 to /redirect/<n-1>; /redirect/0 answers "arrived"
  /size/<n>         n bytes, with a Content-Length
  /chunked/<n>      n bytes, chunked
  /slow             the headers at once, the body never finished
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time


def main() -> None:
    folder, cert, key = sys.argv[1:4]
    record_lock = threading.Lock()
    parent = os.getppid()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args) -> None:
            pass

        def answer(self, status: int, body: bytes, headers=()) -> None:
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self) -> None:
            with record_lock, open(os.path.join(folder, "requests.jsonl"), "a") as out:
                out.write(json.dumps({"path": self.path,
                                      "user_agent": self.headers.get("User-Agent")}) + "\n")
            parts = self.path.split("?", 1)[0].split("/", 2)[1:]
            route, arg = (parts + [""])[:2]
            if route == "files":
                path = os.path.join(folder, "files", os.path.basename(arg))
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        self.answer(200, f.read())
                else:
                    self.answer(404, b"not found")
            elif route == "status":
                self.answer(int(arg), b"status " + arg.encode())
            elif route == "redirect":
                n = int(arg)
                if n == 0:
                    self.answer(200, b"arrived")
                else:
                    self.answer(302, b"", [("Location", f"/redirect/{n - 1}")])
            elif route == "size":
                self.answer(200, b"A" * int(arg))
            elif route == "chunked":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                left = int(arg)
                while left > 0:
                    size = min(left, 65536)
                    self.wfile.write(b"%x\r\n" % size + b"A" * size + b"\r\n")
                    left -= size
                self.wfile.write(b"0\r\n\r\n")
            elif route == "slow":
                self.send_response(200)
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.write(b"A")
                self.wfile.flush()
                time.sleep(60)
            else:
                self.answer(404, b"no such route")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    def watch_parent() -> None:
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    port_file = os.path.join(folder, "port")
    with open(port_file + ".tmp", "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
