#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "net/beast.h"

namespace velaro::relay {

// A response body read from files, one after the other, in large pieces.
// Beast's file_body reads 4 KiB at a time, so every TLS record and socket
// write of a download was that small; with 256 KiB pieces the TLS layer
// sends full records.
struct StreamedFileBody {
  static constexpr std::size_t kPieceBytes = 256 * 1024;

  class value_type {
   public:
    // Opens the first file; every file must exist.
    void open(std::vector<std::filesystem::path> paths, beast::error_code& ec) {
      paths_ = std::move(paths);
      size_ = 0;
      for (const auto& path : paths_) {
        std::error_code stat_ec;
        const auto length = std::filesystem::file_size(path, stat_ec);
        if (stat_ec) {
          ec = beast::errc::make_error_code(beast::errc::no_such_file_or_directory);
          return;
        }
        size_ += length;
      }
      next_ = 0;
      openNext(ec);
    }
    std::uint64_t size() const { return size_; }

    // Up to size bytes of the body; 0 only at its end or on a failure.
    std::size_t read(char* into, std::size_t size, beast::error_code& ec) {
      while (true) {
        const std::size_t got = file_.read(into, size, ec);
        if (ec || got > 0 || next_ >= paths_.size()) return got;
        openNext(ec);
        if (ec) return 0;
      }
    }

   private:
    void openNext(beast::error_code& ec) {
      file_.close(ec);
      if (next_ < paths_.size()) file_.open(paths_[next_++].c_str(), beast::file_mode::scan, ec);
    }

    std::vector<std::filesystem::path> paths_;
    std::size_t next_ = 0;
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
      const std::size_t got = body_.read(piece_.data(), wanted, ec);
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
