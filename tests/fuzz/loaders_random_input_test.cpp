// Deterministic stand-in for the coverage-guided fuzzer, so every build feeds
// the loaders hostile input: random bytes, mutated valid images with repaired
// checksums, and mangled INI text.

#include "fuzz/loaders_fuzz_entry.h"

#include "fuzz/fuzz_seeds.h"

#include "macros/macro_library.h"
#include "profiles/factory_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace halcyrix::test {
namespace {

// The selector byte goes first because FuzzLoaders uses it to choose the reader.
std::vector<std::uint8_t> WithSelector(std::uint8_t selector, std::span<const std::uint8_t> body)
{
    std::vector<std::uint8_t> input(body.size() + 1);
    input[0] = selector;
    std::copy(body.begin(), body.end(), input.begin() + 1);
    return input;
}

// Callers must pass a non-empty vector, because the position range ends at size() - 1. Positions
// can repeat, so fewer than `flips` distinct bytes may change.
void Mutate(std::vector<std::uint8_t>& bytes, std::mt19937& rng, int flips)
{
    std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < flips; ++i)
        bytes[at(rng)] = static_cast<std::uint8_t>(value(rng));
}

TEST(LoadersRandomInput, SurviveMutatedProfileImages)
{
    // Each test uses a fixed seed, so every run feeds the same inputs and any failure reproduces.
    std::mt19937 rng(2289);
    const ProfileRecord record = FactoryProfile(0);
    const auto factory = BytesOf(record);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> image(factory.begin(), factory.end());
        // The number of overwritten bytes cycles from 1 to 64 as the rounds go on.
        Mutate(image, rng, 1 + round % 64);
        // 0x80 is loader 0 with bit 7 set, so the checksum is recomputed after mutation and the
        // image gets past the checksum test.
        const auto input = WithSelector(0x80, image);  // profile, checksum repaired
        FuzzLoaders(input.data(), input.size());
    }
}

TEST(LoadersRandomInput, SurviveMutatedMacroLibraries)
{
    std::mt19937 rng(8804);
    // The image lives outside the loop, so mutations pile up from round to round instead of
    // starting fresh.
    std::vector<std::uint8_t> image(kMacroLibrarySize, 0);
    for (int round = 0; round < 1000; ++round) {
        Mutate(image, rng, 200);
        image[0] = static_cast<std::uint8_t>(rng() % 101);  // mostly plausible counts
        image[1] = 0;
        // 0x81 & 0x7F is 1, the macro library loader, and the high bit repairs the checksum.
        const auto input = WithSelector(0x81, image);
        FuzzLoaders(input.data(), input.size());
    }
}

TEST(LoadersRandomInput, SurviveRandomBytesForEveryLoader)
{
    std::mt19937 rng(14417);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        // Every tenth round uses a larger fixed size and the others 0..599 bytes. The extra
        // leading byte is random too, so any loader may be chosen.
        const std::size_t size = round % 10 == 0 ? 2290 : rng() % 600;
        std::vector<std::uint8_t> input(size + 1);
        for (auto& b : input)
            b = static_cast<std::uint8_t>(byte(rng));
        FuzzLoaders(input.data(), input.size());
    }
}

// Mutations of valid frames, report streams, firmware commands, INI edits,
// skins and arguments: each reader takes them without a crash, a hang or
// undefined behaviour.
TEST(LoadersRandomInput, SurviveMutatedStructuredInput)
{
    std::mt19937 rng(5);
    for (const auto& [name, seed] : FuzzSeeds()) {
        // The skin surface seed runs 150 rounds; every other seed runs 1500.
        const int rounds = name == "skin-surface" ? 150 : 1500;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::uint8_t> input = seed;
            // Round 0 feeds the seed unchanged. Later rounds mutate only the body, so the selector
            // still reaches the intended reader.
            if (input.size() > 1 && round > 0) {
                std::vector<std::uint8_t> body(input.begin() + 1, input.end());
                Mutate(body, rng, 1 + round % 8);
                if (round % 5 == 0)
                    body.resize(rng() % (body.size() + 1));
                std::copy(body.begin(), body.end(), input.begin() + 1);
                // The input shrinks to match a cut body, keeping only the selector in front.
                input.resize(body.size() + 1);
            }
            FuzzLoaders(input.data(), input.size());
        }
    }
}

TEST(LoadersRandomInput, SurviveMangledIniText)
{
    std::mt19937 rng(420);
    const std::string base = "[Setting]\nVID=3A7C\nPID=5e10\nCurrentProfile=2\nLanguage=-1\nDPI=3\nWWW=\"x\"\n";
    // Characters are inserted one byte at a time, so multibyte sequences may end up split.
    const std::string alphabet = "[]=;#\n\r\t \"'0123456789abcdefxX-+\\\xE4\xB8\xAD\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        for (int i = 0; i < 1 + round % 20; ++i) {
            // The insert position ranges up to size() inclusive, so characters can also be
            // appended.
            const std::size_t at = rng() % (text.size() + 1);
            text.insert(at, 1, alphabet[rng() % alphabet.size()]);
        }
        if (round % 100 == 0)
            text += std::string(5000, 'k');  // a very long line
        const auto ini = WithSelector(2, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        FuzzLoaders(ini.data(), ini.size());
        // The same mangled text, with a BUTTONPOS entry of twelve numbers added, then goes to the
        // skin definition reader, selector 4.
        text += "\n[BUTTONPOS]\nk=Btn" + std::to_string(round) + ",1,2,3,4,5,6,7,8,9,10,11,12\n";
        const auto input = WithSelector(4, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        FuzzLoaders(input.data(), input.size());
    }
}

} // namespace
} // namespace halcyrix::test
