#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Burn-after-reading times as the composer offers and shows them; their
// labels are chat::burnTtlLabel.
namespace velaro::app {

// The times offered, in seconds; 0 is off.
inline constexpr std::array<std::int64_t, 6> kBurnChoices{0, 5, 10, 30, 60, 300};

// The label without its blanks, as the composer's chip shows it.
QString composerBurnText(const QString& label);

}  // namespace velaro::app
