// Letters in RTF and their pages. Goals: reading a 32,000-byte letter within 3x of a scan that
// only counts its braces and backslashes; writing it within 2x of reading it; laying out 10,000
// characters on pages within 3x of measuring their advances once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/richedit/layout.h"
#include "platform/richedit/rtf.h"

namespace {

// A letter as players write them: paragraphs of sixty words, now and then a bold, italic or
// coloured word.
richedit::Document MakeLetter(std::size_t chars) {
    richedit::Document d;
    static const char32_t* const kWords[] = {
        U"Dear", U"friend,", U"the",  U"tavern", U"gate", U"was",     U"closed", U"when",
        U"we",   U"came",    U"back", U"from",   U"the",  U"dungeon", U"at",     U"dawn."};
    // Counts words, not characters; the word choice, its format and the paragraph breaks all
    // derive from it, so equal lengths give identical letters on every run.
    std::size_t n = 0;
    while (d.Length() < chars) {
        richedit::CharFormat f;
        // Words 0, 37, 74 are bold, words 5, 76, 147 italic and words 9, 62, 115 coloured; the
        // unequal periods scatter the format changes through the text.
        f.bold = n % 37 == 0;
        f.italic = n % 71 == 5;
        if (n % 53 == 9) {
            f.autoColour = false;
            f.colour = 0x0000FF;
        }
        std::u32string word = kWords[n % 16];
        // The sixtieth word (n = 59, 119, ...) ends its paragraph with a carriage return in place
        // of the space.
        word += (n % 60 == 59) ? U'\r' : U' ';
        d.Insert(d.Length(), word, f);
        ++n;
    }
    // The last word may run past the requested length; cutting the excess leaves exactly `chars`
    // characters.
    d.Erase(chars, d.Length());
    return d;
}

// Built on the first call and shared afterwards. Markup makes the RTF longer than its text, so the
// text shrinks from 30,000 characters in steps of 200 until the file is at most 32,000 bytes.
const std::string& Letter32k() {
    static const std::string rtf = [] {
        std::size_t chars = 30000;
        std::string out = richedit::WriteRtf(MakeLetter(chars));
        while (out.size() > 32000) out = richedit::WriteRtf(MakeLetter(chars -= 200));
        return out;
    }();
    return rtf;
}

// The span borrows the string's storage, so the string must outlive it; the static letter does.
std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void BM_ScanBracesAndBackslashes(benchmark::State& state) {
    const std::string& rtf = Letter32k();
    for (auto _ : state) {
        std::size_t braces = 0, backslashes = 0;
        for (unsigned char c : rtf) {
            braces += c == '{' || c == '}';
            backslashes += c == '\\';
        }
        // Without a use of the counts the compiler could drop the scan and leave an empty loop as
        // the yardstick.
        benchmark::DoNotOptimize(braces);
        benchmark::DoNotOptimize(backslashes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ScanBracesAndBackslashes);

void BM_ReadLetter(benchmark::State& state) {
    const std::string& rtf = Letter32k();
    for (auto _ : state) {
        richedit::Document d = richedit::ReadRtf(Bytes(rtf));
        benchmark::DoNotOptimize(d.Length());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
    state.SetLabel(std::to_string(rtf.size()) + " bytes");
}
BENCHMARK(BM_ReadLetter);

void BM_WriteLetter(benchmark::State& state) {
    // Parsed before the loop, so only the writing is timed.
    const richedit::Document d = richedit::ReadRtf(Bytes(Letter32k()));
    for (auto _ : state) {
        std::string out = richedit::WriteRtf(d);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the source letter's bytes, not those written, so the rate compares directly with
    // reading.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Letter32k().size()));
}
BENCHMARK(BM_WriteLetter);

// The margins come off both sides: 10,080 wide by 12,960 high.
constexpr int kPageWidth = 12240 - 2 * 1080;
constexpr int kPageHeight = 15840 - 2 * 1440;

void BM_MeasureOnce(benchmark::State& state) {
    const richedit::Document d = MakeLetter(10000);
    for (auto _ : state) {
        // Constructed inside the loop, as in the pagination benchmark, so both timings include its
        // setup.
        richedit::Layout layout(d);
        benchmark::DoNotOptimize(layout.Measure(0, d.Length()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.Length()));
}
BENCHMARK(BM_MeasureOnce);

void BM_Paginate(benchmark::State& state) {
    const richedit::Document d = MakeLetter(10000);
    std::size_t pages = 0;
    for (auto _ : state) {
        richedit::Layout layout(d);
        // Reset each pass, so the label reports the pages of one letter.
        pages = 0;
        // Each page starts where the previous one ended; the loop finishes only because `next`
        // moves forward.
        for (std::size_t at = 0; at < d.Length(); ++pages)
            at = layout.LayOut(at, d.Length(), kPageWidth, kPageHeight).next;
        benchmark::DoNotOptimize(pages);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.Length()));
    state.SetLabel(std::to_string(pages) + " pages");
}
BENCHMARK(BM_Paginate);

} // namespace
