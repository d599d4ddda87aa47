#pragma once

#include <QIODevice>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <streambuf>

namespace kelto {

// A std::ostream's buffer over a QIODevice, so that a streamed writer lands in a Qt file and a
// failed write keeps the device's reason (errorString) instead of only a bad stream bit.
class DeviceStreamBuffer : public std::streambuf {
public:
    explicit DeviceStreamBuffer(QIODevice& device) : device_(device) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    ~DeviceStreamBuffer() override { sync(); }

    // True once a write fell short.
    bool failed() const { return failed_; }
    // Why: the system's reason for the failed write when it gave one, else the device's.
    std::string reason() const {
        if (error_ != 0) return std::strerror(error_);
        return device_.errorString().toStdString();
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const auto size = pptr() - pbase();
        if (size > 0 && !failed_) {
            errno = 0;
            if (device_.write(pbase(), size) != size) {
                failed_ = true;
                error_ = errno;
            }
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return !failed_;
    }

    QIODevice& device_;
    std::array<char, 1 << 16> buffer_;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace kelto
