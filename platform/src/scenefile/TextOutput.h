#pragma once

// The text a writer is making: one buffer that grows by doubling and is appended to in place.
// A scene file is tens of millions of short pieces (keys, numbers, names), so appending is a
// check and a copy, inlined, with none of the bookkeeping of a std::string append.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace velorin::platform::scenefile::detail {

class TextOutput {
public:
    explicit TextOutput(std::size_t capacity = 256) { Reallocate(capacity); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    std::size_t Size() const { return static_cast<std::size_t>(mAt - mData.get()); }
    std::size_t Capacity() const { return static_cast<std::size_t>(mEnd - mData.get()); }
    std::string_view View() const { return std::string_view(mData.get(), Size()); }
    /// Forgets the text and keeps the room.
    void Clear() { mAt = mData.get(); }

    /// A text taken out of the output.
    struct Text {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t capacity = 0;  // the room of data
    };
    /// Hands the text over without copying it; the output starts again, empty, with as much
    /// room.
    Text Take();
    /// Hands the text over without copying it; the output starts again, empty, in the room
    /// given (a text handed back, whose characters are dropped), so that a buffer goes round
    /// instead of a new one being allocated and faulted in.
    Text Exchange(Text room);

    void Append(char c) {
        if (mAt == mEnd) Grow(1);
        *mAt++ = c;
    }
    void Append(std::string_view text) {
        if (static_cast<std::size_t>(mEnd - mAt) < text.size()) Grow(text.size());
        std::memcpy(mAt, text.data(), text.size());
        mAt += text.size();
    }
    /// A literal: its length is known where it is written, so the copy is a few moves.
    template <std::size_t N>
    void Append(const char (&literal)[N]) {
        Append(std::string_view(literal, N - 1));
    }

    /// Room for count more characters, to be written from the pointer given back and ended
    /// with Advance(end).
    char* Reserve(std::size_t count) {
        if (static_cast<std::size_t>(mEnd - mAt) < count) Grow(count);
        return mAt;
    }
    void Advance(char* end) { mAt = end; }

private:
    // Out of line: the appends inline only the check.
    void Grow(std::size_t more);
    void Reallocate(std::size_t capacity);

    std::unique_ptr<char[]> mData;
    char* mAt = nullptr;
    char* mEnd = nullptr;
};

}  // namespace velorin::platform::scenefile::detail
