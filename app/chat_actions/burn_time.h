#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Burn-after-reading times as the user chooses and reads them.
namespace velaro::app {

// The times offered, in seconds; 0 is off.
inline constexpr std::array<std::int64_t, 6> kBurnChoices{0, 5, 10, 30, 60, 300};

// "{p0} 秒", or "{p0} 分钟" with the minutes when the time is whole minutes.
QString burnTtlLabel(std::int64_t seconds);

// The label without its blanks, as the composer's chip shows it.
QString composerBurnText(const QString& label);

}  // namespace velaro::app
