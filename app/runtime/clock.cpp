#include "runtime/clock.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <limits>
#include <stdexcept>

namespace velaro::app {

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Timer::cancel() {
  if (state_) std::exchange(state_, nullptr)->cancel();
}

QCoro::Task<void> Clock::sleep(qint64 delayMs) {
  // The timer lives in the frame and the awaiter only names it: GCC 12
  // destroys an aggregate temporary inside co_await twice.
  struct Delay {
    Clock& clock;
    qint64 delayMs;
    Timer& timer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      timer = clock.startTimer(delayMs, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
  };
  Timer timer;
  Delay delay{*this, delayMs, timer};
  co_await delay;
}

namespace {

// QTimer takes an int interval; longer delays are never needed by the app,
// but a huge one must not wrap into an immediate shot.
int timerInterval(qint64 ms) {
  return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

class QtTimerState final : public detail::TimerState {
 public:
  QtTimerState(qint64 delayMs, bool repeating, std::function<void()> fire) : timer_(new QTimer) {
    timer_->setSingleShot(!repeating);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(timerInterval(delayMs));
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(fire));
    timer_->start();
  }
  ~QtTimerState() override { cancel(); }

  // The callback may be running: the QTimer goes once control is back in the loop.
  void cancel() override {
    if (!timer_) return;
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
  }
  bool isActive() const override { return timer_ && timer_->isActive(); }

 private:
  QTimer* timer_;
};

}  // namespace

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

Timer SystemClock::startTimer(qint64 delayMs, std::function<void()> fire) {
  return Timer(std::make_shared<QtTimerState>(delayMs, false, std::move(fire)));
}

Timer SystemClock::startRepeating(qint64 intervalMs, std::function<void()> fire) {
  if (intervalMs < 1) throw std::invalid_argument("a repeating timer needs an interval of at least 1 ms");
  return Timer(std::make_shared<QtTimerState>(intervalMs, true, std::move(fire)));
}

}  // namespace velaro::app
