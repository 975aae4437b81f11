// An image file as the readers read it: through a buffer of its own, and never past a bound on its size.
//
// velk.data_file checks the file's size against the bound when it opens it, but another process may
// extend the file after that. Every read here stops at the bound: a byte beyond it means the file grew
// while it was read, and the read fails rather than going on for as long as the file keeps growing.
//
// Reads go through pread at a position kept here, so a seek costs no system call, and small reads
// (a chunk header, a run-length packet) are served from the buffer without one.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace velk_images {

class InputFile {
public:
    // Why reads stopped.
    enum Stop { READING, ENDED, GREW, FAILED };

    // Reads the file open on `descriptor`, which it closes, up to `most_bytes` bytes.
    InputFile(int descriptor, unsigned long long most_bytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads exactly `size` bytes; false when the file ends, grows past the bound or fails first.
    bool read(void* data, size_t size) {
        if (size <= buffered()) {
            std::memcpy(data, next_, size);
            next_ += size;
            return true;
        }
        return read_through(static_cast<unsigned char*>(data), size);
    }

    // The next `size` bytes (at most BUFFER_BYTES), in the buffer, valid until the next call; null when
    // the file ends, grows past the bound or fails first.
    const unsigned char* take(size_t size) {
        if (size <= buffered()) {
            const unsigned char* data = next_;
            next_ += size;
            return data;
        }
        return take_after_refill(size);
    }

    // Every byte buffered, refilling the buffer first when it is empty, for a library that reads from
    // buffers of its own source (libjpeg); `size` is set to their count, 0 when none is left.
    const unsigned char* take_buffered(size_t& size);

    // The offset of the next byte read.
    unsigned long long position() const { return end_offset_ - buffered(); }

    // Moves to byte `offset`; reads from there fail as reads past the file's end or the bound do.
    void seek(unsigned long long offset);

    // The file's size as it stands, -1 with errno set when it cannot be told.
    long long size() const;

    Stop stop() const { return stop_; }
    // The errno of a failed read.
    int error() const { return error_; }
    unsigned long long most_bytes() const { return most_bytes_; }

    // Large enough that a decoder's reads take few system calls, small enough to stay in cache.
    static constexpr size_t BUFFER_BYTES = 1 << 16;

private:
    size_t buffered() const { return static_cast<size_t>(end_ - next_); }
    bool read_through(unsigned char* data, size_t size);
    const unsigned char* take_after_refill(size_t size);
    // Reads up to `size` bytes at `offset` into `data`: how many, 0 when reads stop (see stop_).
    size_t read_at(unsigned long long offset, unsigned char* data, size_t size);

    const int descriptor_;
    const unsigned long long most_bytes_;
    std::unique_ptr<unsigned char[]> buffer_;
    unsigned char* next_;
    unsigned char* end_;
    unsigned long long end_offset_ = 0;  // the file offset of end_
    Stop stop_ = READING;
    int error_ = 0;
};

}  // namespace velk_images
