#!/usr/bin/env python3
"""Writes the .ico and .icns containers of the program's icon from PNG pictures of its sizes.

usage: icon-containers.py ico OUT.ico PNG...   (each PNG square, 256 pixels at most)
       icon-containers.py icns OUT.icns PNG... (each PNG square, of 16, 32, 64, 128, 256, 512 or 1024)
Both formats carry the PNG data unchanged.
"""
import struct
import sys

ICNS_TYPES = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08", 512: b"ic09",
              1024: b"ic10"}


def png_size(data: bytes) -> tuple[int, int]:
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def write_ico(out: str, pictures: list[bytes]) -> None:
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    entries, payload = b"", b""
    for data in pictures:
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise ValueError("an .ico picture is 256 pixels at most")
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset + len(payload))
        payload += data
    with open(out, "wb") as file:
        file.write(header + entries + payload)


def write_icns(out: str, pictures: list[bytes]) -> None:
    body = b""
    for data in pictures:
        width, _ = png_size(data)
        body += ICNS_TYPES[width] + struct.pack(">I", 8 + len(data)) + data
    with open(out, "wb") as file:
        file.write(b"icns" + struct.pack(">I", 8 + len(body)) + body)


def main() -> int:
    if len(sys.argv) < 4 or sys.argv[1] not in ("ico", "icns"):
        print(__doc__, file=sys.stderr)
        return 2
    pictures = [open(path, "rb").read() for path in sys.argv[3:]]
    (write_ico if sys.argv[1] == "ico" else write_icns)(sys.argv[2], pictures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
