/*
 * Collects a body in arrival order and hands it out as one string. append fills the reserved
 * string while chunks fit, then switches to mapped blocks for good, so the string's bytes always
 * come before those of the blocks. take joins both in that order and resets the buffer.
 */
#include "http/body_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace lk::http {

namespace {

char* map_block()
{
    void* pages = ::mmap(nullptr, BodyBuffer::block_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(pages);
}

} // namespace

BodyBuffer::~BodyBuffer() { release_blocks(); }

void BodyBuffer::append(std::string_view chunk)
{
    m_size += chunk.size();
    // A chunk is not split between the two stores: with 100 bytes of capacity and 90 used, a chunk
    // of 20 goes wholly to the blocks.
    if (fits_reserved(chunk.size())) {
        m_joined.append(chunk);
        return;
    }
    append_to_blocks(chunk);
}

void BodyBuffer::append_to_blocks(std::string_view chunk)
{
    while (!chunk.empty()) {
        if (m_blocks.empty() || m_blocks.back().used == block_size)
            m_blocks.push_back(Block {map_block(), 0});
        Block& last = m_blocks.back();
        // An append of 2.5 MiB to an empty block list fills two blocks and half of a third.
        std::size_t taken = std::min(chunk.size(), block_size - last.used);
        std::memcpy(last.data + last.used, chunk.data(), taken);
        last.used += taken;
        chunk.remove_prefix(taken);
    }
}

std::string BodyBuffer::take()
{
    if (m_blocks.empty()) {
        m_size = 0;
        return std::move(m_joined);
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(m_size));
    // The reserved string is released before the blocks are copied, and each block right after its
    // copy, to limit how much is held twice.
    out.append(m_joined);
    m_joined = std::string();
    for (Block& block : m_blocks) {
        out.append(block.data, block.used);
        ::munmap(block.data, block_size);
        block.data = nullptr;
    }
    m_blocks.clear();
    m_size = 0;
    return out;
}

void BodyBuffer::release_blocks()
{
    for (const Block& block : m_blocks) {
        if (block.data)
            ::munmap(block.data, block_size);
    }
    m_blocks.clear();
}

} // namespace lk::http
