// The drawings of the composer's sheets: the voice changer's voices and
// buttons, the emoji panel's tabs and keys, the stickers' add, delete and
// drag. The tabs have a filled form for the selected one.
#include <array>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {

std::span<const NamedDrawing> composerDrawings() {
  static constexpr std::array<NamedDrawing, 22> kDrawings{{
      // The emoji panel's tabs: the sticker of "添加到表情" (a square sticker
      // whose bottom end corner peels up), the smiley of the emoji button,
      // a leaf, a steaming cup, a ball, a car, a bulb, a heart, and the flag
      // of "举报".
      {"sticker", "M7 4 L17 4 Q20 4 20 7 L20 13 L13 20 L7 20 Q4 20 4 17 L4 7 Q4 4 7 4 Z M20 13 L15.5 13 Q13 13 13 15.5 L13 20",
       "M7.8 12.6 Q9.8 15.2 12.4 14.2", "O8.8 9 1.2 O13.6 9 1.2"},
      {"smiley", "O12 12 9", "M8 14 Q12 17.8 16 14", "O9 9.8 1.3 O15 9.8 1.3"},
      {"nature", "M5 19 C5 10 10 4.5 20 4 C19.5 14 14 19 5 19 Z M3.5 20.5 L5 19", "M7.5 16.5 L15 9"},
      {"food", "M4.5 10 L16.5 10 L16.5 14 C16.5 17.3 14 20 10.5 20 C7 20 4.5 17.3 4.5 14 Z M16.5 11.5 L17.5 11.5 "
               "C19 11.5 20 12.5 20 14 C20 15.5 19 16.5 17.5 16.5 L16.3 16.5 M8 3.5 L8 6.5 M11.5 3 L11.5 6.5 M15 3.5 L15 6.5"},
      {"activity", "O12 12 9",
       "M12 3 L12 21 M3 12 L21 12 M5.6 5.6 C8.6 8.6 8.6 15.4 5.6 18.4 M18.4 5.6 C15.4 8.6 15.4 15.4 18.4 18.4"},
      {"travel", "M3.5 16.5 L3.5 12.5 L5.5 11.5 L7.5 6.5 Q8 5.5 9 5.5 L15 5.5 Q16 5.5 16.5 6.5 L18.5 11.5 L20.5 12.5 "
                 "L20.5 16.5 Z O7.5 18.6 2 O16.5 18.6 2",
       "M8 11 L9.3 7.6 L14.7 7.6 L16 11 Z"},
      {"objects", "M9 16 C9 13.5 5.5 12.5 5.5 9 C5.5 5.4 8.4 2.8 12 2.8 C15.6 2.8 18.5 5.4 18.5 9 C18.5 12.5 15 13.5 15 16 Z "
                  "M9.5 18.5 L14.5 18.5 M10.5 21 L13.5 21",
       "M10.3 9.5 L12 11.5 L13.7 9.5 M12 11.5 L12 16"},
      {"symbols", "M12 20.5 C12 20.5 3 15 3 9 C3 6.2 5.2 4 7.8 4 C9.6 4 11.2 5 12 6.5 C12.8 5 14.4 4 16.2 4 "
                  "C18.8 4 21 6.2 21 9 C21 15 12 20.5 12 20.5 Z"},
      {"report", "M5 4 C8 2.5 10.5 2.5 12.5 4 C14.5 5.5 17 5.5 20 4 L20 13 C17 14.5 14.5 14.5 12.5 13 "
                 "C10.5 11.5 8 11.5 5 13 Z M5 21.5 L5 3"},
      {"backspace", "M8.5 5 L19 5 Q21 5 21 7 L21 17 Q21 19 19 19 L8.5 19 L2.5 12 Z", "M11.5 9 L17.5 15 M17.5 9 L11.5 15"},
      // The stickers' pages.
      {"add", "M12 5 L12 19 M5 12 L19 12"},
      {"drag", "M5 8 L19 8 M5 12 L19 12 M5 16 L19 16"},
      // The voice changer: its title (the bars of a sound wave), its voices
      // (a bow, a hat over a curled moustache, a face that winks with a
      // wide grin, two people side by side, a robot, a horned monster with
      // a ragged hem and teeth) and its buttons.
      {"voice-changer", "M4 10 L4 14 M8 6 L8 18 M12 3.5 L12 20.5 M16 7.5 L16 16.5 M20 10.5 L20 13.5"},
      {"bow", "R10.5 10 3 4 1 M10.5 11 C8 8.5 4 6.5 3.5 9.5 L3.5 14.5 C4 17.5 8 15.5 10.5 13 Z "
              "M13.5 11 C16 8.5 20 6.5 20.5 9.5 L20.5 14.5 C20 17.5 16 15.5 13.5 13 Z M11 14 L8.5 20 M13 14 L15.5 20"},
      {"moustache", "M7 11 L8 5.5 Q8.3 4 10 4.5 L12 5.2 L14 4.5 Q15.7 4 16 5.5 L17 11 M3 11 L21 11 "
                    "M12 16 C10.5 14 8 14 6.5 15.5 C5.5 16.5 4 16.5 3.5 15.5 C4.5 19 9 19.5 12 17.3 "
                    "C15 19.5 19.5 19 20.5 15.5 C20 16.5 18.5 16.5 17.5 15.5 C16 14 13.5 14 12 16 Z"},
      {"wink", "O12 12 9",
       "M13.8 9 L16.2 10.2 L13.8 11.4 M7.5 13.5 L16.5 13.5 C16.5 16.2 14.5 18 12 18 C9.5 18 7.5 16.2 7.5 13.5 Z",
       "O9 10.2 1.3"},
      {"pair", "O9 9 3.5 M2.5 20.5 C2.5 16.5 5.3 14 9 14 C12.7 14 15.5 16.5 15.5 20.5 Z O16 7 3 "
               "M15 12.3 C18.7 12 21.5 14.5 21.5 18.5"},
      {"robot", "R5 8 14 11 2.5 M12 8 L12 5 O12 3.6 1.4 M3 12 L3 15 M21 12 L21 15", "M9 16 L15 16",
       "O9.3 12.5 1.4 O14.7 12.5 1.4"},
      {"monster", "M4.5 20 L4.5 11 C4.5 6.8 7.8 4 12 4 C16.2 4 19.5 6.8 19.5 11 L19.5 20 L17 18 L14.5 20 L12 18 "
                  "L9.5 20 L7 18 Z M7 6.3 L5.5 2.5 L9.3 4.7 M17 6.3 L18.5 2.5 L14.7 4.7",
       "M8.5 14.5 L10 15.8 L12 14.5 L14 15.8 L15.5 14.5", "O9.5 10.5 1.5 O14.5 10.5 1.5"},
      {"microphone", "R9 3 6 11 3 M5.5 11 C5.5 15 8.4 17.5 12 17.5 C15.6 17.5 18.5 15 18.5 11 M12 17.5 L12 21 "
                     "M8.5 21 L15.5 21"},
      {"stop", "R6 6 12 12 2.5"},
      {"play", "M8 5.5 L19 12 L8 18.5 Z"},
  }};
  return kDrawings;
}

}  // namespace velaro::app::drawn
