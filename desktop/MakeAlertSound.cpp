// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the program's own false-start sound, the one played where the
// desktop's sound theme has no alert: a short bell-like ping as a 16-bit
// mono WAV file, which every libcanberra backend reads.
//
//   zask_make_alert_sound <output file>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr double LengthS = 0.18;
// A fundamental and a softer octave, struck (a 2 ms rise, so no click) and
// dying away; the last 10 ms fade to exact silence.
constexpr double ToneHz = 880.0;
constexpr double OvertoneHz = 1760.0;
constexpr double OvertoneShare = 0.35;
constexpr double RiseS = 0.002;
constexpr double DecayS = 0.045;
constexpr double FadeS = 0.010;
// About −6 dBFS at its loudest: clearly heard, and no clipping where a
// server mixes it with other sounds.
constexpr double Peak = 0.5;

std::vector<std::int16_t> samples()
{
    const int count = int(LengthS * Rate);
    std::vector<std::int16_t> out(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / Rate;
        double envelope = std::exp(-t / DecayS);
        if (t < RiseS)
            envelope *= t / RiseS;
        const double untilEnd = LengthS - t;
        if (untilEnd < FadeS)
            envelope *= untilEnd / FadeS;
        const double wave = (std::sin(2 * std::numbers::pi * ToneHz * t) +
                             OvertoneShare * std::sin(2 * std::numbers::pi * OvertoneHz * t)) /
                            (1 + OvertoneShare);
        out[std::size_t(i)] = std::int16_t(std::lround(Peak * envelope * wave * 32767));
    }
    return out;
}

void putLittleEndian(std::FILE *file, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((value >> (8 * i)) & 0xff), file);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const std::vector<std::int16_t> pcm = samples();
    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const std::uint32_t dataBytes = std::uint32_t(pcm.size() * sizeof(std::int16_t));
    std::fputs("RIFF", file);
    putLittleEndian(file, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", file);
    putLittleEndian(file, 16, 4); // the format chunk's size
    putLittleEndian(file, 1, 2);  // PCM
    putLittleEndian(file, 1, 2);  // mono
    putLittleEndian(file, Rate, 4);
    putLittleEndian(file, Rate * 2, 4); // bytes a second
    putLittleEndian(file, 2, 2);        // bytes a frame
    putLittleEndian(file, 16, 2);       // bits a sample
    std::fputs("data", file);
    putLittleEndian(file, dataBytes, 4);
    for (const std::int16_t sample : pcm)
        putLittleEndian(file, std::uint16_t(sample), 2);
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
