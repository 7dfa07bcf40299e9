"""WebSocket test peer for the socket tests and the benchmark.

Usage: ws_server.py PORT [--tls CERT KEY] [--client-ca CA]
Paths: /echo, /digest, /headers, /deny, /close/CODE, /big, /fragments,
/deaf (reads nothing more, never closes) and /deaf/bad-utf8 (the same after a
text message that is not UTF-8).
"""
import asyncio
import hashlib
import http
import json
import ssl
import sys

import websockets

BIG = 16 * 1024 * 1024 + 1


async def echo(ws):
    async for message in ws:
        await ws.send(message)


async def digest(ws):
    async for message in ws:
        kind = "text" if isinstance(message, str) else "binary"
        data = message.encode() if isinstance(message, str) else message
        await ws.send(kind + ":" + hashlib.sha256(data).hexdigest())


async def headers(ws):
    await ws.send(json.dumps([[k, v] for k, v in ws.request_headers.raw_items()]))
    await ws.wait_closed()


async def close_with(ws, code):
    await ws.close(code, "bye")


async def big(ws):
    await ws.send("x" * BIG)
    await ws.wait_closed()


async def fragments(ws):
    await ws.send(iter(["ab", "cd", "ef"]))
    pong = await ws.ping()
    await pong
    await ws.send("pong seen")
    await ws.wait_closed()


async def deaf(ws, first_frame):
    # Stops reading, so a close frame is never seen nor answered.
    ws.transport.pause_reading()
    if first_frame:
        ws.transport.write(first_frame)
    await asyncio.Future()


async def handler(ws):
    path = ws.path
    if path == "/echo":
        await echo(ws)
    elif path == "/digest":
        await digest(ws)
    elif path == "/headers":
        await headers(ws)
    elif path.startswith("/close/"):
        await close_with(ws, int(path[len("/close/"):]))
    elif path == "/big":
        await big(ws)
    elif path == "/fragments":
        await fragments(ws)
    elif path == "/deaf":
        await deaf(ws, None)
    elif path == "/deaf/bad-utf8":
        await deaf(ws, b"\x81\x02\xc3\x28")


async def refuse(path, request_headers):
    if path == "/deny":
        return (http.HTTPStatus.UNAUTHORIZED, [("WWW-Authenticate", 'Basic realm="sockets"')], b"no entry\n")
    return None


def tls_context(argv):
    if "--tls" not in argv:
        return None
    at = argv.index("--tls")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(argv[at + 1], argv[at + 2])
    if "--client-ca" in argv:
        context.verify_mode = ssl.CERT_REQUIRED
        context.load_verify_locations(argv[argv.index("--client-ca") + 1])
    return context


async def main(argv):
    port = int(argv[1])
    async with websockets.serve(handler, "127.0.0.1", port, ssl=tls_context(argv), max_size=None,
                                process_request=refuse, compression=None):
        await asyncio.Future()


if __name__ == "__main__":
    asyncio.run(main(sys.argv))
