/*
 * Reads a descriptor with pread at a position kept here, never past `most_bytes_`. The buffer
 * holds the file's bytes up to `end_offset_`, and those from `next_` to `end_` are still unread.
 * `read` and `take` serve from it and fall back to `read_through` or `take_after_refill`.
 * `read_at` is the only caller of pread, and the only place that sets `stop_` and `error_`.
 */
#include "input_file.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace velk_images {

InputFile::InputFile(int descriptor, unsigned long long most_bytes)
    : descriptor_(descriptor), most_bytes_(most_bytes), buffer_(new (std::nothrow) unsigned char[BUFFER_BYTES]) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (buffer_ == nullptr) {
        ::close(descriptor);
        throw std::bad_alloc();
    }
    next_ = end_ = buffer_.get();
}

InputFile::~InputFile() { ::close(descriptor_); }

size_t InputFile::read_at(unsigned long long offset, unsigned char* data, size_t size) {
    // With a bound of 1000, the probe reads byte 1000: a 1000-byte file gives 0 (ENDED), and a
    // longer one gives a byte (GREW).
    if (offset >= most_bytes_) {
        // Whether the file holds a byte there tells a file that ends at the bound from one that grew.
        unsigned char probe;
        ssize_t got;
        do
            got = ::pread(descriptor_, &probe, 1, static_cast<off_t>(most_bytes_));
        while (got < 0 && errno == EINTR);
        error_ = got < 0 ? errno : 0;
        stop_ = got < 0 ? FAILED : got == 0 ? ENDED : GREW;
        return 0;
    }
    // Clamps at the bound: offset 990, size 64 and bound 1000 read 10 bytes, and the next call
    // lands on the probe above.
    size = static_cast<size_t>(std::min<unsigned long long>(size, most_bytes_ - offset));
    size_t total = 0;
    while (total < size) {
        const ssize_t got = ::pread(descriptor_, data + total, size - total, static_cast<off_t>(offset + total));
        if (got > 0) {
            total += static_cast<size_t>(got);
        } else if (got == 0) {
            // End of file: what was read so far is returned, short.
            break;
        } else if (errno != EINTR) {
            error_ = errno;
            stop_ = FAILED;
            return 0;
        }
    }
    // A short count that is not zero sets no stop, and callers loop to ask again.
    if (total == 0)
        stop_ = ENDED;
    return total;
}

bool InputFile::read_through(unsigned char* data, size_t size) {
    const size_t held = buffered();
    // Buffered bytes go out first, which leaves the buffer empty.
    std::memcpy(data, next_, held);
    data += held;
    size -= held;
    next_ = end_;
    // Large reads (rows of pixels) go straight into the caller's memory, small ones through the buffer.
    if (size >= BUFFER_BYTES) {
        while (size > 0) {
            const size_t got = read_at(end_offset_, data, size);
            if (got == 0)
                return false;
            end_offset_ += got;
            data += got;
            size -= got;
        }
        return true;
    }
    const unsigned char* rest = take_after_refill(size);
    if (rest == nullptr)
        return false;
    std::memcpy(data, rest, size);
    return true;
}

const unsigned char* InputFile::take_after_refill(size_t size) {
    if (size > BUFFER_BYTES) {
        error_ = EINVAL;
        stop_ = FAILED;
        return nullptr;
    }
    // What is left moves to the buffer's start, and the file's next bytes follow it.
    const size_t held = buffered();
    // The remaining bytes and the buffer's start may overlap, so memmove is needed.
    std::memmove(buffer_.get(), next_, held);
    next_ = buffer_.get();
    end_ = next_ + held;
    while (buffered() < size) {
        // The whole free space is filled, not just `size`, so that later small reads need no
        // system call.
        const size_t got = read_at(end_offset_, end_, BUFFER_BYTES - buffered());
        if (got == 0)
            return nullptr;
        end_ += got;
        end_offset_ += got;
    }
    const unsigned char* data = next_;
    next_ += size;
    return data;
}

const unsigned char* InputFile::take_buffered(size_t& size) {
    // The buffer is refilled only when it is empty; when `read_at` returns 0, `size` ends up 0.
    if (buffered() == 0) {
        next_ = end_ = buffer_.get();
        const size_t got = read_at(end_offset_, end_, BUFFER_BYTES);
        end_ += got;
        end_offset_ += got;
    }
    const unsigned char* data = next_;
    size = buffered();
    // Every byte handed out counts as read; a caller that uses fewer seeks back.
    next_ = end_;
    return data;
}

void InputFile::seek(unsigned long long offset) {
    // This is the file offset of the buffer's first byte: with `end_offset_` 5000 and 3000 bytes
    // buffered it is 2000, and seek(2500) puts `next_` 500 bytes into the buffer.
    const unsigned long long start_offset = end_offset_ - static_cast<size_t>(end_ - buffer_.get());
    if (offset >= start_offset && offset <= end_offset_) {
        next_ = end_ - (end_offset_ - offset);
        return;
    }
    // Outside the buffer, the buffer is emptied and the next read starts at `offset`.
    next_ = end_ = buffer_.get();
    end_offset_ = offset;
}

long long InputFile::size() const {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0)
        return -1;
    return static_cast<long long>(status.st_size);
}

}  // namespace velk_images
