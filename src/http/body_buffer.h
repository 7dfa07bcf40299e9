#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lk::http {

// A response body as it arrives. With a declared length it grows in one
// reserved string; otherwise in blocks of its own pages, joined once at the
// end while each block is given back, so it never costs much more than its size.
class BodyBuffer {
public:
    static constexpr std::size_t block_size = 1u << 20;

    BodyBuffer() = default;
    ~BodyBuffer();
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    void reserve(std::size_t size) { m_joined.reserve(size); }
    void append(std::string_view chunk);
    std::uint64_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The whole body; the buffer is empty afterwards.
    std::string take();

private:
    struct Block {
        char* data;
        std::size_t used;
    };
    bool fits_reserved(std::size_t length) const
    {
        return m_blocks.empty() && m_joined.size() + length <= m_joined.capacity();
    }
    void append_to_blocks(std::string_view chunk);
    void release_blocks();

    std::string m_joined;
    std::vector<Block> m_blocks;
    std::uint64_t m_size = 0;
};

} // namespace lk::http
