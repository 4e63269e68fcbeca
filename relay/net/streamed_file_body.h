#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "net/beast.h"

namespace velaro::relay {

// A response body read from a file in large pieces. Beast's file_body reads
// 4 KiB at a time, so every TLS record and socket write of a download was
// that small; with 256 KiB pieces the TLS layer sends full records.
struct StreamedFileBody {
  static constexpr std::size_t kPieceBytes = 256 * 1024;

  class value_type {
   public:
    void open(const char* path, beast::error_code& ec) {
      file_.open(path, beast::file_mode::scan, ec);
      if (!ec) size_ = file_.size(ec);
    }
    std::uint64_t size() const { return size_; }
    beast::file& file() { return file_; }

   private:
    beast::file file_;
    std::uint64_t size_ = 0;
  };

  static std::uint64_t size(const value_type& body) { return body.size(); }

  class writer {
   public:
    using const_buffers_type = asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(beast::error_code& ec) {
      ec = {};
      remaining_ = body_.size();
      piece_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kPieceBytes)));
    }

    boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, piece_.size()));
      if (wanted == 0) {
        ec = {};
        return boost::none;
      }
      const std::size_t got = body_.file().read(piece_.data(), wanted, ec);
      if (ec) return boost::none;
      if (got == 0) {
        ec = http::error::short_read;
        return boost::none;
      }
      remaining_ -= got;
      return std::make_pair(const_buffers_type(piece_.data(), got), remaining_ > 0);
    }

   private:
    value_type& body_;
    std::vector<char> piece_;
    std::uint64_t remaining_ = 0;
  };
};

}  // namespace velaro::relay
