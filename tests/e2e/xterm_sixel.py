"""Compares a screenshot in X's XWD format with the picture tests/e2e/xterm_sixel.sh's
program draws: 16 bands of 20 pixels across 320 x 200, colours 1-16 in the top half and
16-1 in the bottom half, colour i having the DAC's (2i, 63-2i, 63 for odd i) components.
Exits 0 when the picture is found whole on the screen, pixel for pixel within the rounding
of sixel's percentages, else 1 with what differed."""
import struct
import sys


def eight(v):
    return (v << 2) | (v >> 4)


def color(i):
    return (eight(2 * i), eight(63 - 2 * i), eight(63 if i & 1 else 0))


def expected(x, y):
    band = x // 20
    return color(1 + band if y < 100 else 16 - band)


def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bpp, bytes_per_line = h[7], h[11], h[12]
    masks = h[14:17]
    ncolors = h[19]
    offset = header_size + ncolors * 12
    if bpp != 32:
        sys.exit(f"a {bpp}-bit screen")
    order = "<" if byte_order == 0 else ">"

    def pixel(x, y):
        (v,) = struct.unpack_from(order + "I", data, offset + y * bytes_per_line + x * 4)
        out = []
        for m in masks:
            shift = (m & -m).bit_length() - 1
            out.append((v & m) >> shift)
        return tuple(out)

    return width, height, pixel


def close(a, b):
    return all(abs(p - q) <= 3 for p, q in zip(a, b))


def main():
    width, height, pixel = read_xwd(sys.argv[1])
    # The picture's top-left corner: the first pixel of the first band's colour.
    corner = None
    for y in range(height - 200):
        for x in range(width - 320):
            if close(pixel(x, y), expected(0, 0)) and close(pixel(x + 319, y + 199),
                                                            expected(319, 199)):
                corner = (x, y)
                break
        if corner:
            break
    if not corner:
        sys.exit("no picture on the screen")
    left, top = corner
    for y in range(200):
        for x in range(320):
            got = pixel(left + x, top + y)
            if not close(got, expected(x, y)):
                sys.exit(f"pixel {x},{y} is {got}, want {expected(x, y)}")
    print(f"picture at {left},{top}")


main()
