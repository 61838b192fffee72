"""A local HTTPS server for tests, on 127.0.0.1 only.

Serves the files of a folder and a few fixed routes, and records each request's path and
User-Agent as one JSON line in <folder>/requests.jsonl. Writes its port into <folder>/port once it
listens. Ends by itself when the process that started it is gone.

    https_test_server.py FOLDER CERT KEY   serves FOLDER with that certificate and key
    https_test_server.py --spool SPOOL     makes a throw-away authority (SPOOL/ca.pem) and a
                                           certificate for 127.0.0.1, writes SPOOL/ready, then
                                           serves every folder SPOOL/<name> in which a file
                                           "start" appears, until that folder is removed

The spool lets test programs that cannot start this script themselves (the Windows suites under
wine) have a server of their own each.

Routes:
  /files/<name>     the file <folder>/files/<stored name>, or 404: the stored name has each
                    character that Windows file names cannot hold written as %XX
  /status/<code>    an answer with that status
  /redirect/<n>     302 to /redirect/<n-1>; /redirect/0 answers "arrived"
  /redirect-to/<l>  302 to the percent-decoded location l
  /size/<n>         n bytes, with a Content-Length
  /chunked/<n>      n bytes, chunked
  /slow             the headers at once, the body never finished
"""
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def make_certificates(folder: str, alt_names: bool = True) -> None:
    """Makes ca.pem, and server.pem with server.key for 127.0.0.1 (and, with alt_names, for
    localhost) signed by it. Without alt_names the host is named by the subject's common name
    alone, which wine's name check reads (it finds no IP address among the alternative names)."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *args: subprocess.run(["openssl", *args], cwd=folder, check=True,
                                       capture_output=True)
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
        "/CN=Nimbra Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    with open(os.path.join(folder, "server.ext"), "w") as out:
        if alt_names:
            out.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
        out.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                  "extendedKeyUsage=serverAuth\n")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem")


def make_server(folder: str, cert: str, key: str) -> http.server.ThreadingHTTPServer:
    record_lock = threading.Lock()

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
                stored = "".join("%%%02X" % ord(c) if c in '"<>:|?*\\' else c
                                 for c in os.path.basename(arg))
                path = os.path.join(folder, "files", stored)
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
            elif route == "redirect-to":
                self.answer(302, b"", [("Location", urllib.parse.unquote(arg))])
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
    return server


def write_atomically(path: str, text: str) -> None:
    with open(path + ".tmp", "w") as out:
        out.write(text)
    os.rename(path + ".tmp", path)


def end_with_parent() -> None:
    parent = os.getppid()

    def watch() -> None:
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def serve_spool(spool: str) -> None:
    make_certificates(spool, alt_names=False)
    cert, key = os.path.join(spool, "server.pem"), os.path.join(spool, "server.key")
    running = {}
    write_atomically(os.path.join(spool, "ready"), "")
    while True:
        for name in os.listdir(spool):
            folder = os.path.join(spool, name)
            if name not in running and os.path.isfile(os.path.join(folder, "start")):
                server = make_server(folder, cert, key)
                threading.Thread(target=server.serve_forever, daemon=True).start()
                running[name] = server
                write_atomically(os.path.join(folder, "port"), str(server.server_address[1]))
        for name in [n for n in running if not os.path.isdir(os.path.join(spool, n))]:
            server = running.pop(name)
            server.shutdown()
            server.server_close()
        time.sleep(0.02)


def main() -> None:
    end_with_parent()
    if sys.argv[1] == "--spool":
        serve_spool(sys.argv[2])
        return
    folder, cert, key = sys.argv[1:4]
    server = make_server(folder, cert, key)
    write_atomically(os.path.join(folder, "port"), str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
