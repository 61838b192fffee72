"""A DNS server for the connect tests, on UDP port 53 of ADDRESS. A name
"<n>ms-<label>.slow.test" is answered after n milliseconds (127.0.0.1 for an A question, no
address for any other); a name under "hang.test" is never answered; every other name is answered
at once as absent. One event loop holds every delayed answer, so slow answers overlap and none
waits for another. Creates READY_FILE once it listens.

Usage: slow_dns_server.py ADDRESS READY_FILE
"""
import asyncio
import re
import sys

from dnslib import QTYPE, RCODE, RR, A, DNSRecord

SLOW = re.compile(r"^(\d+)ms-[^.]*\.slow\.test\.?$")


def answer(request):
    """Returns the reply to `request` and its delay in seconds, or None for no reply."""
    name = str(request.q.qname)
    reply = request.reply()
    if name.rstrip(".").endswith(".hang.test"):
        return None
    slow = SLOW.match(name)
    if not slow:
        reply.header.rcode = RCODE.NXDOMAIN
        return reply, 0
    if request.q.qtype == QTYPE.A:
        reply.add_answer(RR(request.q.qname, QTYPE.A, rdata=A("127.0.0.1"), ttl=0))
    return reply, int(slow.group(1)) / 1000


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


async def main():
    address, ready = sys.argv[1], sys.argv[2]
    await asyncio.get_running_loop().create_datagram_endpoint(
        delaying_server, local_addr=(address, 53))
    open(ready, "w").close()
    await asyncio.Event().wait()


if __name__ == "__main__":
    asyncio.run(main())
