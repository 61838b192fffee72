"""A DNS server for the connect tests, on UDP port 53 of ADDRESS. A name
"<n>ms-<label>.slow.test" is answered after n milliseconds (127.0.0.1 for an A question, no
address for any other); a name under "hang.test" is never answered; the reserved example domain
"example.com", in any case, is answered at once in the same way, so that a connect test to it
would reach the loopback; "refused-first.test" is answered at once with 127.0.0.1 and then
127.0.0.2; every other name is answered at once as absent. Event loops hold the delayed answers,
so slow answers overlap and none waits for another. Creates READY_FILE once it listens.

Usage: slow_dns_server.py ADDRESS READY_FILE
"""
import asyncio
import os
import re
import socket
import sys

from dnslib import QTYPE, RCODE, RR, A, DNSRecord

SO_RCVBUFFORCE = 33  # Linux's number; Python's socket module does not name it
SLOW = re.compile(r"^(\d+)ms-[^.]*\.slow\.test\.?$")
RESERVED = "example.com"
TWO_ADDRESSES = "refused-first.test"


def answer(request):
    """Returns the reply to `request` and its delay in seconds, or None for no reply."""
    name = str(request.q.qname)
    reply = request.reply()
    if name.rstrip(".").endswith(".hang.test"):
        return None
    slow = SLOW.match(name)
    if name.rstrip(".") == TWO_ADDRESSES:
        if request.q.qtype == QTYPE.A:
            for address in ("127.0.0.1", "127.0.0.2"):
                reply.add_answer(RR(request.q.qname, QTYPE.A, rdata=A(address), ttl=0))
        return reply, 0
    if name.rstrip(".").lower() == RESERVED:
        delay = 0
    elif slow:
        delay = int(slow.group(1)) / 1000
    else:
        reply.header.rcode = RCODE.NXDOMAIN
        return reply, 0
    if request.q.qtype == QTYPE.A:
        reply.add_answer(RR(request.q.qname, QTYPE.A, rdata=A("127.0.0.1"), ttl=0))
    return reply, delay


class delaying_server(asyncio.DatagramProtocol):
    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, peer):
        try:
            answered = answer(DNSRecord.parse(data))
        except Exception:  # a packet that is not a question gets no reply
            return
        if answered:
            reply, delay = answered
            loop = asyncio.get_running_loop()
            loop.call_later(delay, self.transport.sendto, reply.pack(), peer)


async def serve(listener):
    await asyncio.get_running_loop().create_datagram_endpoint(delaying_server, sock=listener)
    await asyncio.Event().wait()


def main():
    address, ready = sys.argv[1], sys.argv[2]
    # One process per processor on the same port: the system spreads the questions over them, so
    # that parsing in Python does not delay the answers when thousands come at once.
    workers = os.cpu_count() or 1
    listeners = [listening_socket(address) for _ in range(workers)]
    for listener in listeners[1:]:
        if os.fork() == 0:
            asyncio.run(serve(listener))
    open(ready, "w").close()
    asyncio.run(serve(listeners[0]))


def listening_socket(address):
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    # Room for thousands of questions at once: the default buffer drops them while this reads.
    try:
        listener.setsockopt(socket.SOL_SOCKET, SO_RCVBUFFORCE, 16 << 20)
    except PermissionError:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
    listener.bind((address, 53))
    return listener


if __name__ == "__main__":
    main()
