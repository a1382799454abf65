// Makes the background tile of the plot surface: a light cream woven-paper texture of
// 240 x 240 pixels that repeats without a seam, written as a JPEG. Run at build time;
// the result is compiled into the resources as "pictureBox2.BackgroundImage".
//
// The weave is a plain over-under pattern of 8-pixel threads (30 per side, an even
// number, so the pattern closes on itself), shaded across each thread and darker where
// it dips under its neighbours; fine fibres and a faint grain come from noise on the
// torus, so they wrap around the edges as well. The mean is set to (231, 232, 215).

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int tile_size = 240;
constexpr int thread_width = 8;
constexpr double pi = 3.141592653589793;
constexpr std::array<double, 3> mean_colour{231, 232, 215};

using Field = std::vector<double>;

double& at(Field& f, int x, int y)
{
    return f[static_cast<size_t>(((y % tile_size + tile_size) % tile_size) * tile_size +
                                 (x % tile_size + tile_size) % tile_size)];
}

// White noise in [-1, 1) from the generator's raw output, which the standard fixes, so
// every build makes the same tile.
Field white_noise(std::mt19937& rng)
{
    Field f(tile_size * tile_size);
    for (double& v : f) {
        v = static_cast<double>(rng() >> 8) / 8388608.0 - 1.0;
    }
    return f;
}

// Box blur with wrap-around, rx pixels left and right, ry up and down.
Field blur(Field f, int rx, int ry)
{
    Field g(f.size());
    for (int y = 0; y < tile_size; ++y) {
        for (int x = 0; x < tile_size; ++x) {
            double sum = 0;
            for (int d = -rx; d <= rx; ++d) {
                sum += at(f, x + d, y);
            }
            at(g, x, y) = sum / (2 * rx + 1);
        }
    }
    for (int y = 0; y < tile_size; ++y) {
        for (int x = 0; x < tile_size; ++x) {
            double sum = 0;
            for (int d = -ry; d <= ry; ++d) {
                sum += at(g, x, y + d);
            }
            at(f, x, y) = sum / (2 * ry + 1);
        }
    }
    return f;
}

void normalise(Field& f)
{
    const double mean = std::accumulate(f.begin(), f.end(), 0.0) / static_cast<double>(f.size());
    double square = 0;
    for (double v : f) {
        square += (v - mean) * (v - mean);
    }
    const double deviation = std::sqrt(square / static_cast<double>(f.size()));
    for (double& v : f) {
        v = (v - mean) / deviation;
    }
}

// Brightness offset of the weave at (x, y), before the noise.
double weave(int x, int y, const Field& fibres_along_x, const Field& fibres_along_y)
{
    const int cx = x / thread_width;
    const int cy = y / thread_width;
    const double u = ((x % thread_width) + 0.5) / thread_width;
    const double v = ((y % thread_width) + 0.5) / thread_width;
    const bool horizontal_on_top = (cx + cy) % 2 == 0;
    const double across = horizontal_on_top ? v : u;
    const double along = horizontal_on_top ? u : v;
    // Rounded across the thread, sinking where it passes under the crossing threads.
    const double crown = std::sin(pi * across);
    const double dip = 1.0 - std::sin(pi * along);
    const size_t i = static_cast<size_t>(y * tile_size + x);
    const double fibre = horizontal_on_top ? fibres_along_x[i] : fibres_along_y[i];
    return 5.0 * crown - 3.5 * dip - 4.0 * (1.0 - crown) * (1.0 - crown) + 2.2 * fibre;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.jpg\n", argv[0]);
        return 2;
    }

    std::mt19937 rng(170723u);
    Field fibres_along_x = blur(white_noise(rng), 6, 0);
    Field fibres_along_y = blur(white_noise(rng), 0, 6);
    Field grain = blur(white_noise(rng), 1, 1);
    Field clouds = blur(blur(white_noise(rng), 12, 12), 12, 12);
    normalise(fibres_along_x);
    normalise(fibres_along_y);
    normalise(grain);
    normalise(clouds);

    Field brightness(tile_size * tile_size);
    for (int y = 0; y < tile_size; ++y) {
        for (int x = 0; x < tile_size; ++x) {
            const size_t i = static_cast<size_t>(y * tile_size + x);
            brightness[i] = weave(x, y, fibres_along_x, fibres_along_y) + 1.5 * grain[i] + 2.0 * clouds[i];
        }
    }

    // Shadows of cream paper lose a little more blue than red and green.
    constexpr std::array<double, 3> tint{1.0, 1.0, 1.15};
    std::array<double, 3> mean{};
    std::vector<std::array<double, 3>> rgb(brightness.size());
    for (size_t i = 0; i < brightness.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            rgb[i][c] = brightness[i] * tint[c];
            mean[c] += rgb[i][c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        mean[c] /= static_cast<double>(rgb.size());
    }

    QImage image(tile_size, tile_size, QImage::Format_RGB32);
    for (int y = 0; y < tile_size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < tile_size; ++x) {
            const auto& p = rgb[static_cast<size_t>(y * tile_size + x)];
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                channel[c] =
                    static_cast<int>(std::lround(std::clamp(p[c] - mean[c] + mean_colour[c], 0.0, 255.0)));
            }
            line[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }

    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
    writer.setQuality(92);
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
