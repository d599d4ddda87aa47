#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelto {

// Texts appended one after another, found again by their place in all of them taken as one.
// Other pieces join on without copying their texts: the parts of a long read each fill their
// own and are joined at the end. Places are 32 bits to keep a reference small; more than
// 4 GiB of text is refused.
class TextPieces {
public:
    // A text among the pieces.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool operator==(const Span&) const = default;
    };

    std::string_view text(Span span) const {
        auto piece = pieces_.rbegin();
        while (piece != pieces_.rend() && piece->start > span.offset) ++piece;
        if (piece == pieces_.rend()) return {};
        return std::string_view(piece->text).substr(span.offset - piece->start, span.size);
    }
    std::size_t size() const { return size_; }

    Span append(std::string_view text) {
        return appendWith([&](std::string& out) { out.append(text); });
    }
    // The span of what `write(std::string&)` appends to the last piece.
    template <class Write>
    Span appendWith(Write&& write) {
        if (pieces_.empty()) pieces_.push_back({0, {}});
        std::string& last = pieces_.back().text;
        const std::size_t before = last.size();
        write(last);
        const std::size_t written = last.size() - before;
        if (written > kMostBytes - size_) {
            last.resize(before);
            throw std::length_error("The texts exceed 4 GiB");
        }
        const Span span{static_cast<std::uint32_t>(size_), static_cast<std::uint32_t>(written)};
        size_ += written;
        return span;
    }
    // Room for that many more bytes in the last piece.
    void reserve(std::size_t more) {
        if (pieces_.empty()) pieces_.push_back({0, {}});
        pieces_.back().text.reserve(pieces_.back().text.size() + more);
    }
    // Joins `more` on, emptied; its spans move up by the returned offset.
    std::uint32_t join(TextPieces&& more) {
        if (more.size_ > kMostBytes - size_) throw std::length_error("The texts exceed 4 GiB");
        const auto base = static_cast<std::uint32_t>(size_);
        for (auto& piece : more.pieces_) pieces_.push_back({piece.start + base, std::move(piece.text)});
        size_ += more.size_;
        more = {};
        return base;
    }

    // Equal when the same texts were appended and joined alike.
    bool operator==(const TextPieces&) const = default;

private:
    static constexpr std::size_t kMostBytes = std::numeric_limits<std::uint32_t>::max();
    struct Piece {
        std::uint32_t start = 0;
        std::string text;
        bool operator==(const Piece&) const = default;
    };
    // In order of their start.
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

}  // namespace kelto
