#!/usr/bin/env python3
"""Times the certificate inspector's chain capture beside `openssl s_client -showcerts`.

    bench/Modules/Network/CertificateTool/capture-beside.py [--build build] [--runs 15]

Makes a root, an intermediate and a leaf for localhost with openssl, serves them with
`openssl s_server` on 127.0.0.1, then:
  1. whole processes, alternated: certificate_capture_run (one capture) and s_client;
  2. one capture inside a running process (median of 50), beside the s_client process;
  3. the time-out: a capture of "localhost" against a listener that never answers.
Prints medians with the fastest and slowest run, and the machine's load.
"""
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def make_chain(folder):
    def o(*args):
        run(["openssl", *args], cwd=folder)
    o("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "root.key",
      "-out", "root.pem", "-days", "30", "-subj", "/CN=Bench Root",
      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    o("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "int.key", "-out", "int.csr", "-subj", "/CN=Bench Intermediate")
    with open(os.path.join(folder, "int.ext"), "w") as f:
        f.write("basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign\n")
    o("x509", "-req", "-in", "int.csr", "-CA", "root.pem", "-CAkey", "root.key", "-CAcreateserial",
      "-out", "int.pem", "-days", "30", "-extfile", "int.ext")
    o("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "leaf.key",
      "-out", "leaf.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "leaf.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost\n")
    o("x509", "-req", "-in", "leaf.csr", "-CA", "int.pem", "-CAkey", "int.key", "-CAcreateserial",
      "-out", "leaf.pem", "-days", "30", "-extfile", "leaf.ext")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def timed(cmd, env):
    start = time.perf_counter()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return (time.perf_counter() - start) * 1000


def summary(values):
    return f"median {statistics.median(values):.2f} ms (fastest {min(values):.2f}, slowest {max(values):.2f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    ours = os.path.join(args.build, "bench/Modules/Network/CertificateTool/certificate_capture_run")
    with tempfile.TemporaryDirectory() as folder:
        make_chain(folder)
        env = dict(os.environ, SSL_CERT_FILE=os.path.join(folder, "root.pem"))
        port = free_port()
        server = subprocess.Popen(["openssl", "s_server", "-accept", f"127.0.0.1:{port}", "-cert", "leaf.pem",
                                   "-key", "leaf.key", "-cert_chain", "int.pem", "-quiet"], cwd=folder,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
                    break
                except OSError:
                    time.sleep(0.05)
            client = ["openssl", "s_client", "-connect", f"localhost:{port}", "-servername", "localhost",
                      "-showcerts", "-CAfile", os.path.join(folder, "root.pem")]
            capture = [ours, "localhost", str(port)]
            timed(capture, env), timed(client, env)
            a, b = [], []
            for _ in range(args.runs):
                a.append(timed(capture, env))
                b.append(timed(client, env))
            inproc = subprocess.run([ours, "localhost", str(port), "50"], env=env, capture_output=True, text=True)
            print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")
            print(f"whole process, ours:      {summary(a)}")
            print(f"whole process, s_client:  {summary(b)}")
            print(f"ratio (whole processes):  {statistics.median(a) / statistics.median(b):.2f}")
            print(f"in process, ours:         {inproc.stdout.strip()}")
            median_in = float(inproc.stdout.split("median ")[1].split(" ms")[0])
            print(f"ratio (one capture in a running process / s_client process): {median_in / statistics.median(b):.2f}")
        finally:
            server.terminate()
            server.wait()
        with socket.socket() as silent:
            silent.bind(("127.0.0.1", 0))
            silent.listen(8)
            start = time.perf_counter()
            out = subprocess.run([ours, "localhost", str(silent.getsockname()[1])], env=env, capture_output=True,
                                 text=True)
            print(f"time-out: {time.perf_counter() - start:.3f} s for the whole process; ours says: {out.stdout.strip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
