/*
 * Sends malloc'ed bytes through ResultPorts::post and checks both ends: the coroutine awaiting the
 * port gets the text, and the bytes go back through release exactly once. message_of pairs the
 * bytes with that function, which counts its runs in released, so a test that reads the counter
 * sets it to zero first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "bindings/core_exceptions.h"
#include "bindings/result_ports.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

int released = 0;

void release(std::uint8_t* data, std::int64_t) {
  std::free(data);
  ++released;
}

// The terminating zero is not copied, so the length is the text's only bound: "result" travels as
// 6 bytes.
CorePostedBytes message_of(const char* text) {
  auto* data = static_cast<std::uint8_t*>(std::malloc(std::strlen(text)));
  std::memcpy(data, text, std::strlen(text));
  return {static_cast<std::int64_t>(std::strlen(text)), data, release};
}

QCoro::Task<QByteArray> await_port(ResultPort port) {
  PostedResult result = co_await port.arrival();
  // The QByteArray copies the bytes, as result gives up its own when the coroutine ends.
  co_return QByteArray(reinterpret_cast<const char*>(result.bytes().data()),
                       static_cast<qsizetype>(result.bytes().size()));
}

TEST(ResultPorts, AResultPostedFromAWorkerResumesTheAwaitingCoroutine) {
  released = 0;
  ResultPort port = ResultPorts::instance().open();
  // Read before the port is moved into the coroutine; the worker needs nothing but this number.
  const std::int64_t number = port.number();
  QCoro::Task<QByteArray> waiting = await_port(std::move(port));
  std::thread worker([number] {
    const CorePostedBytes message = message_of("result");
    EXPECT_TRUE(ResultPorts::post(number, &message));
  });
  worker.join();
  EXPECT_EQ(velaro::testing::await(std::move(waiting)), "result");
  EXPECT_EQ(released, 1);
}

TEST(ResultPorts, AResultForAPortNobodyWaitsOnGoesBack) {
  released = 0;
  std::optional<ResultPort> port = ResultPorts::instance().open();
  const std::int64_t number = port->number();
  // The port is gone before the post, yet post still answers true and the bytes are released once.
  port.reset();
  const CorePostedBytes message = message_of("late");
  EXPECT_TRUE(ResultPorts::post(number, &message));
  QCoreApplication::processEvents();
  EXPECT_EQ(released, 1);
}

TEST(ResultPorts, WaitingPortsFailWhenTheLoopEnds) {
  QCoro::Task<QByteArray> waiting = await_port(ResultPorts::instance().open());
  ResultPorts::instance().failPending("the event loop ended");
  try {
    velaro::testing::await(std::move(waiting));
    ADD_FAILURE() << "no exception";
  } catch (const CoreStateError& error) {
    EXPECT_EQ(error.message(), "no result from the core: the event loop ended");
  }
}

}  // namespace
}  // namespace velaro::app
