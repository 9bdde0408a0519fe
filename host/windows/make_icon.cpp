// Writes the program's icon: one 256 x 256 image with 32-bit colour (a white cross on a
// rounded teal square), so that no binary file is kept in the tree.
//
//   make_icon <output.ico>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 256;

void put16(std::vector<uint8_t> &out, uint32_t value)
{
    out.push_back(value & 0xff);
    out.push_back((value >> 8) & 0xff);
}

void put32(std::vector<uint8_t> &out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

bool insideRoundedSquare(int x, int y)
{
    constexpr int margin = 8;
    constexpr int radius = 48;
    const int lo = margin + radius;
    const int hi = kSize - 1 - margin - radius;
    if (x < margin || y < margin || x > kSize - 1 - margin || y > kSize - 1 - margin)
        return false;
    const int dx = x < lo ? lo - x : (x > hi ? x - hi : 0);
    const int dy = y < lo ? lo - y : (y > hi ? y - hi : 0);
    return dx * dx + dy * dy <= radius * radius;
}

bool insideCross(int x, int y)
{
    const bool bar = x >= 104 && x < 152 && y >= 56 && y < 200;
    const bool beam = y >= 104 && y < 152 && x >= 56 && x < 200;
    return bar || beam;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output.ico>\n");
        return 2;
    }
    const uint32_t pixelBytes = kSize * kSize * 4;
    const uint32_t maskBytes = kSize * kSize / 8; // rows of 256 bits are already 4-byte aligned
    const uint32_t imageBytes = 40 + pixelBytes + maskBytes;

    std::vector<uint8_t> out;
    // Icon directory with one entry; 0 stands for 256 in the width and height bytes.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, imageBytes);
    put32(out, 6 + 16);
    // The image header: the height counts the colour rows and the mask rows.
    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, pixelBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Rows go bottom up, pixels as blue, green, red, alpha.
    for (int row = kSize - 1; row >= 0; --row) {
        for (int x = 0; x < kSize; ++x) {
            if (!insideRoundedSquare(x, row)) {
                put32(out, 0);
            } else if (insideCross(x, row)) {
                put32(out, 0xffffffff);
            } else {
                put32(out, 0xff0f766e); // teal
            }
        }
    }
    out.insert(out.end(), maskBytes, 0); // the alpha channel decides; the mask shows all

    FILE *file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
