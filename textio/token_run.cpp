// Values in a row: the plain decimal tokens that ReadInt64Token would take
// and store without a code, read a fill at a time. Each 64-byte window of
// the fill is classified once (blanks, digits, signs, bytes 26: the
// processor's window_scan.h), so that where tokens start and end, and
// whether they hold anything but digits, are bits found without a loop per
// byte. When the next fill waits whole in the host's read-ahead, the run
// makes it and goes on. It stops before the first token it cannot take as
// the single read would, and leaves the position behind the last value it
// read.
#include <bit>
#include <cstring>

#include "textio/channel_internal.h"
#include "textio/in_place_decimal.h"
#include "window_scan.h"  // x86_64/ or portable/, as the build picks for the processor

namespace korvane {
namespace {

constexpr int32_t MOST_DIGITS = 19;  // twenty or more take the general rules
constexpr uint64_t TEN_POW_16 = 10000000000000000;
constexpr int32_t FILL_WINDOWS = CHANNEL_BUFFER_SIZE / WINDOW_SIZE;
static_assert(FILL_WINDOWS * WINDOW_SIZE == CHANNEL_BUFFER_SIZE, "the windows tile the buffer");

// The bits below count (0 to 64).
inline uint64_t LowBits(int32_t count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// The place of the lowest bit set; bits != 0.
inline int32_t LowestBit(uint64_t bits) { return __builtin_ctzll(bits); }

// The value of the count digits that end before after, a blank within
// the fill; false when the single read is left to take it (past the range,
// twenty digits or more, or near the buffer's start where the forward loads
// may not fit). The word loads read back from after, so they stay within
// the token once it ends 16 bytes into the buffer: past the first window
// (NEAR_START false) every token does.
template <bool NEAR_START>
[[gnu::always_inline]] inline bool DigitsValue(const uint8_t* buffer, const uint8_t* fillEnd, const uint8_t* after,
                                               int32_t count, bool negative, int64_t& value) {
    uint64_t magnitude;
    const bool room = !NEAR_START || after - buffer >= 16;
    if (room && count <= 16) {
        if (count > 8) {
            magnitude = DigitsValueBefore(after, count);
        } else if (count > 4) {
            magnitude = LastLanesValue(DigitValues(LoadLanes(after - 8)), count);
        } else {  // in a 32-bit word
            uint32_t lanes;
            std::memcpy(&lanes, after - 4, sizeof lanes);
            magnitude = LastLanesValue4(lanes ^ (0x01010101 * '0'), count);
        }
    } else if (room && count <= MOST_DIGITS) {
        // Below 10^19 and so below 2^64: no wrap before the range check.
        magnitude = LanesValue(DigitValues(LoadLanes(after - count)), count - 16) * TEN_POW_16 +
                    DigitsValueBefore(after, 16);
        if (magnitude > INT64_LIMIT - !negative) return false;
    } else {
        if (count > MOST_DIGITS) return false;
        const Taken taken = TakeDecimal(after - count, buffer, fillEnd);
        if (taken.after != after || taken.magnitude > INT64_LIMIT - !negative) return false;
        magnitude = taken.magnitude;
    }
    value = SignedValue(negative, magnitude);
    return true;
}

// Where each token of a fill starts and ends, a word of bits per window;
// limit is the first place a token may not reach (a stray byte or a byte
// 26).
struct FillTokens {
    uint64_t starts[FILL_WINDOWS];
    uint64_t ends[FILL_WINDOWS];
    uint64_t minus[FILL_WINDOWS];
    uint64_t blank[FILL_WINDOWS];
    int32_t limit;
};

// The windows from the one that holds scan up to the fill's end. Bytes
// before scan count as blanks, so that a byte at scan may start a token;
// bytes past the fill never do, so that a token that runs into them has no
// end. A token byte that is no digit, save a sign that starts a token and
// has a digit behind it, is stray: the run stops at its token. A byte 26
// stops it before the next token: blanks are skipped up to a byte 26,
// never past it.
inline void FindTokens(const uint8_t* buffer, int32_t scan, int32_t end, FillTokens& tokens) {
    uint64_t blank[FILL_WINDOWS];
    uint64_t digit[FILL_WINDOWS];
    uint64_t ctrlZ[FILL_WINDOWS];
    const int32_t first = scan / WINDOW_SIZE;
    const int32_t windows = (end + WINDOW_SIZE - 1) / WINDOW_SIZE;
    for (int32_t k = first; k < windows; ++k) {
        const WindowClasses classes = ClassifyWindow(buffer + k * WINDOW_SIZE);
        const uint64_t inFill = LowBits(end - k * WINDOW_SIZE);
        blank[k] = classes.blank & inFill;
        digit[k] = classes.digit & inFill;
        tokens.minus[k] = classes.minus & inFill;
        ctrlZ[k] = classes.ctrlZ & inFill;
    }
    blank[first] |= LowBits(scan - first * WINDOW_SIZE);
    ctrlZ[first] &= ~LowBits(scan - first * WINDOW_SIZE);
    tokens.limit = CHANNEL_BUFFER_SIZE;
    uint64_t blankBefore = 1;  // the last byte of the window before, as the lowest bit
    for (int32_t k = first; k < windows; ++k) {
        const uint64_t starts = ~blank[k] & ((blank[k] << 1) | blankBefore);
        tokens.starts[k] = starts;
        tokens.ends[k] = blank[k] & ((~blank[k] << 1) | (~blankBefore & 1));
        tokens.blank[k] = blank[k];
        blankBefore = blank[k] >> 63;
        const uint64_t digitAfter = (digit[k] >> 1) | (k + 1 < windows ? digit[k + 1] << 63 : 0);
        const uint64_t stray =
            ~blank[k] & ~digit[k] & ~(tokens.minus[k] & starts & digitAfter) & LowBits(end - k * WINDOW_SIZE);
        const uint64_t stops = stray | ctrlZ[k];
        if (stops != 0 && tokens.limit == CHANNEL_BUFFER_SIZE) tokens.limit = k * WINDOW_SIZE + LowestBit(stops);
    }
}

// Where the tokens of a fill left off: the position behind the last value
// taken (scan when none was), and where a token runs into the next fill
// (end: the fill ends in blanks; -1: the run stopped before a token or
// with its values all read).
struct FillOutcome {
    int32_t taken;
    int32_t running;
};

// The tokens that start and end in one window (base: its first byte's
// place), first to last: each value stored at out, which moves down, and
// the token's bits cleared. False when the run stops: at a token past
// limit or one DigitsValue leaves alone, or with outEnd reached.
template <bool SIGNS, bool NEAR_START>
[[gnu::always_inline]] inline bool TakeWindowTokens(const uint8_t* buffer, const uint8_t* fillEnd, int32_t base,
                                                    uint64_t& starts, uint64_t& ends, uint64_t minus, int32_t limit,
                                                    int64_t*& outRef, const int64_t* outEnd) {
    int64_t* out = outRef;
    bool whole = true;
    // Each end pairs with the first start left.
    while (ends != 0) {
        const int32_t start = LowestBit(starts);
        const int32_t stop = LowestBit(ends);
        const bool negative = SIGNS && ((minus >> start) & 1);
        if (base + stop > limit || !DigitsValue<NEAR_START>(buffer, fillEnd, buffer + base + stop,
                                                            stop - start - negative, negative, *out)) {
            whole = false;
            break;
        }
        starts &= starts - 1;
        ends &= ends - 1;
        if (--out == outEnd) {
            whole = false;
            break;
        }
    }
    outRef = out;
    return whole;
}

// Whether a window holds five bytes in a row that are not blanks: without,
// every token that starts in it is short.
inline bool HasLongRun(uint64_t blank) {
    const uint64_t kept = ~blank;
    const uint64_t pairs = kept & (kept << 1);
    return (pairs & (pairs << 2) & (kept << 4)) != 0;
}

// TakeWindowTokens for a window whose tokens are all short (at most four
// digits, no sign) and all taken: nothing lies past the limit in it, and
// out has room for every token a window can end (at most 32). Each value
// comes from the 32-bit word that ends at its token's end.
[[gnu::always_inline]] inline void TakeShortTokens(const uint8_t* window, uint64_t& starts, uint64_t& ends,
                                                   int64_t*& outRef) {
    int64_t* out = outRef;
    const auto takeOne = [&] {
        const int32_t start = LowestBit(starts);
        const int32_t stop = LowestBit(ends);
        uint32_t lanes;
        std::memcpy(&lanes, window + stop - 4, sizeof lanes);
        *out-- = LastLanesValue4(lanes ^ (0x01010101 * '0'), stop - start);
        starts &= starts - 1;
        ends &= ends - 1;
    };
    // Two tokens a step while two are left.
    while ((ends & (ends - 1)) != 0) {
        takeOne();
        takeOne();
    }
    if (ends != 0) takeOne();
    outRef = out;
}

// The tokens of the fill from scan on, first to last, each value stored at
// out, which moves down, until outEnd. A window's own tokens are read with
// its bits in locals; a token that starts in one window and ends in a later
// one is read on the way between them.
inline FillOutcome TakeTokens(const uint8_t* buffer, int32_t scan, int32_t end, const FillTokens& tokens,
                              int64_t*& out, const int64_t* outEnd) {
    const uint8_t* const fillEnd = buffer + end;
    const int32_t windows = (end + WINDOW_SIZE - 1) / WINDOW_SIZE;
    const int32_t limit = tokens.limit;
    FillOutcome outcome = {scan, -1};
    int32_t pending = -1;  // the start of a token that runs past its window
    for (int32_t k = scan / WINDOW_SIZE; k < windows; ++k) {
        const int32_t base = k * WINDOW_SIZE;
        uint64_t starts = tokens.starts[k];
        uint64_t ends = tokens.ends[k];
        const uint64_t minus = tokens.minus[k];
        if (pending >= 0 && ends != 0) {
            const int32_t stop = base + LowestBit(ends);
            const bool negative = (tokens.minus[pending / WINDOW_SIZE] >> (pending % WINDOW_SIZE)) & 1;
            if (stop > limit || !DigitsValue<true>(buffer, fillEnd, buffer + stop, stop - pending - negative,
                                                   negative, *out)) {
                return outcome;
            }
            outcome.taken = stop;
            if (--out == outEnd) return outcome;
            ends &= ends - 1;
            pending = -1;
        }
        const uint64_t endsBefore = ends;
        bool whole;
        // The short tokens' word loads stay in the buffer once every token
        // ends four bytes into it.
        if (minus == 0 && !HasLongRun(tokens.blank[k]) && (base > 0 || (ends & 0xF) == 0) &&
            base + WINDOW_SIZE <= limit && out - outEnd > WINDOW_SIZE / 2) {
            TakeShortTokens(buffer + base, starts, ends, out);
            whole = true;
        } else if (base < 16) {
            whole = TakeWindowTokens<true, true>(buffer, fillEnd, base, starts, ends, minus, limit, out, outEnd);
        } else if (minus != 0) {
            whole = TakeWindowTokens<true, false>(buffer, fillEnd, base, starts, ends, minus, limit, out, outEnd);
        } else {
            whole = TakeWindowTokens<false, false>(buffer, fillEnd, base, starts, ends, 0, limit, out, outEnd);
        }
        // The last end cleared is where the position rests.
        const uint64_t took = endsBefore & ~ends;
        if (took != 0) outcome.taken = base + 63 - __builtin_clzll(took);
        if (!whole) return outcome;
        if (starts != 0 && pending < 0) pending = base + LowestBit(starts);
    }
    outcome.running = pending >= 0 ? pending : end;
    return outcome;
}

// The step from one fill to the next, taken as the single read would take
// it, when the next fill is sure to be whole without asking the system and
// the token that runs into it (starting at running, the fill's end when
// none does) is plain: a leading minus at most and 1 to MOST_DIGITS digits,
// in range, ending at a blank there. Its bytes are looked at where they
// wait before the fill is made, so that a token the run leaves alone is
// left with no fill made.
bool CrossFill(TextChannel& channel, int32_t running, int64_t*& out) {
    int32_t ready;
    const uint8_t* const next = HostBytesAhead(channel.handle, ready);
    if (ready < channel.capacity || channel.end != channel.capacity || channel.end - running > MOST_DIGITS + 1) {
        return false;
    }
    const bool cut = running < channel.end;  // a token runs into the next fill
    const bool negative = cut && channel.bufferAddress[running] == '-';
    int32_t tail = 0;
    uint64_t magnitude = 0;
    if (cut) {
        int32_t digits = 0;
        // Below 10^19 and so below 2^64: no wrap before the range check.
        const auto takeDigit = [&](uint8_t byte) {
            const uint32_t digit = byte - uint32_t{'0'};
            magnitude = magnitude * 10 + digit;
            return digit <= 9 && ++digits <= MOST_DIGITS;
        };
        for (int32_t at = running + negative; at < channel.end; ++at) {
            if (!takeDigit(channel.bufferAddress[at])) return false;
        }
        for (; next[tail] > ' '; ++tail) {
            if (!takeDigit(next[tail])) return false;
        }
        if (digits == 0 || magnitude > INT64_LIMIT - !negative) return false;
    }
    // The fill FillBuffer would make, taken straight from where it waits;
    // the position rests on the blank behind the cut token, if any.
    if (!HostTakeAhead(channel.handle, channel.bufferAddress, channel.capacity)) return false;
    channel.end = channel.capacity;
    channel.position = tail;
    if (cut) *out-- = SignedValue(negative, magnitude);
    return true;
}

}  // namespace

// FinishRead after each value would do nothing, and no check between them
// could find a code: no read here sets one.
int32_t ReadInt64Run(TextChannel& channel, int64_t* last, int32_t most) {
    if (channel.flushRoutine != nullptr || PendingIoCode != 0 || channel.mode != ChannelMode::Reading) return 0;
    // The windows are read from the record's own buffer, whose every byte
    // can be read, filled or not.
    if (channel.capacity != CHANNEL_BUFFER_SIZE || channel.end > CHANNEL_BUFFER_SIZE) return 0;
    int64_t* out = last;
    const int64_t* const outEnd = last - most;
    while (out > outEnd && channel.position < channel.end) {
        const int32_t scan = channel.position;
        FillTokens tokens;
        FindTokens(channel.bufferAddress, scan, channel.end, tokens);
        const FillOutcome outcome = TakeTokens(channel.bufferAddress, scan, channel.end, tokens, out, outEnd);
        channel.position = outcome.taken;
        // A byte 26 or a stray byte anywhere ahead: no step past this fill.
        if (outcome.running < 0 || tokens.limit < channel.end) break;
        if (!CrossFill(channel, outcome.running, out)) break;
    }
    return static_cast<int32_t>(last - out);
}

}  // namespace korvane
