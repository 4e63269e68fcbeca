// The message menu's entries per message kind, own or received, chat and
// role, and state.
#include "chat_actions/message_options.h"

#include <gtest/gtest.h>

#include "app/support/message_factory.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Message;
using F = Message::Fields;
using Chat = MenuFacts::Chat;

// The facts of a 1:1 chat a minute after the message was sent.
MenuFacts facts(const std::function<void(MenuFacts&)>& edit = {}) {
  MenuFacts f;
  // Counted from the default message's own time, so its age is exactly one minute before any edit.
  // A case that adds 24 hours therefore tests an age of one day and one minute.
  f.now = message().at() + std::chrono::minutes(1);
  // Runs last, so that a case can override the defaults set above.
  if (edit) edit(f);
  return f;
}

// These small helpers change one aspect of a message or of the facts. They serve directly as a
// case's edit or are called inside a longer one.
void own(F& f) { f.out = true; }
// Leaves the default text in place, yet the expected menus for a received image have neither copy
// nor translate.
void image(F& f) { f.media = media("image"); }
void voice(F& f) {
  // The default message has a text, which would not fit a voice message.
  f.text.clear();
  f.media = media("audio");
  f.media->duration_ms = 4000;
}
void burnAfterReading(F& f) { f.burnTtl = 10; }
void inGroup(MenuFacts& f) { f.chat = Chat::group; }
void member(F& f) { f.from = "member-sid"; }

// An empty function leaves the default message or the default facts unchanged. The ids are listed
// in the order in which the menu shows them, and reactions says whether the full quick row is
// offered or none.
struct Case {
  const char* name;
  std::function<void(F&)> message;
  std::function<void(MenuFacts&)> facts;
  QStringList ids;
  bool reactions;
};

void check(const Case& c) {
  const MessageOptions options = messageOptions(message(c.message), facts(c.facts));
  // Compares ordered lists, so an entry in the wrong place fails just as a missing one does.
  EXPECT_EQ(options.ids(), c.ids) << c.name;
  EXPECT_EQ(options.reactions, c.reactions ? quickReactions() : QStringList()) << c.name;
}

TEST(MessageOptions, OneToOne) {
  // The cases mostly differ from the received text in one point, which shows what that point
  // changes. Own text a minute old can be recalled; a day and a minute old it loses recall but
  // keeps edit. A pinned message keeps the id "pin", since that key toggles, while a favorite
  // changes its id to "unfavorite".
  const Case cases[] = {
      {"received text", {}, {}, {"reply", "copy", "translate", "forward", "favorite", "pin", "delete"}, true},
      {"own text a minute old",
       own,
       {},
       {"reply", "edit", "copy", "translate", "forward", "favorite", "pin", "recall", "delete"},
       true},
      {"own text a day old",
       own,
       [](MenuFacts& f) { f.now += std::chrono::hours(24); },
       {"reply", "edit", "copy", "translate", "forward", "favorite", "pin", "delete"},
       true},
      {"pinned and favourite",
       {},
       [](MenuFacts& f) { f.pinned = f.favorited = true; },
       {"reply", "copy", "translate", "forward", "unfavorite", "pin", "delete"},
       true},
      {"translated",
       [](F& f) { f.tr = "hello"; },
       {},
       {"reply", "copy", "copyTranslation", "forward", "favorite", "pin", "delete"},
       true},
      {"translation running",
       {},
       [](MenuFacts& f) { f.translating = true; },
       {"reply", "copy", "forward", "favorite", "pin", "delete"},
       true},
      {"received burn-after-reading", burnAfterReading, {}, {"translate", "delete"}, true},
      {"burn-after-reading with a translation",
       [](F& f) {
         // A burning message offers translate until it has a translation. After that just delete
         // is left, and the translation cannot be copied.
         f.burnTtl = 10;
         f.tr = "hi";
       },
       {},
       {"delete"},
       true},
      {"recalled",
       [](F& f) {
         // The text is cleared because a recalled message has no content left, so there is nothing
         // to copy or react to.
         f.recalled = true;
         f.text.clear();
       },
       {},
       {"delete"},
       false},
      {"burned",
       [](F& f) {
         // In a 1:1 chat a burned message is treated like a recalled one. The group cases below
         // differ in this point.
         f.burned = models::BurnEnd::viewed;
         f.text.clear();
       },
       {},
       {"delete"},
       false},
      {"system", [](F& f) { f.system = true; }, {}, {"copy", "delete"}, false},
      {"received image",
       image,
       {},
       {"reply", "forward", "favorite", "sticker", "download", "pin", "delete"},
       true},
      {"own file",
       [](F& f) {
         // Being its sender adds recall, and being a file rather than an image leaves out sticker.
         f.out = true;
         f.media = media("file");
         f.text.clear();
       },
       {},
       {"reply", "forward", "favorite", "download", "pin", "recall", "delete"},
       true},
      {"voice", voice, {}, {"reply", "transcribe", "favorite", "pin", "delete"}, true},
      {"voice being transcribed",
       voice,
       [](MenuFacts& f) { f.transcribing = true; },
       {"reply", "favorite", "pin", "delete"},
       true},
      {"voice with a transcript",
       [](F& f) {
         // Once a transcript exists, transcribe gives way to translate and copyTranscript, because
         // there is now text to work on. A voice message has no forward entry in either state.
         voice(f);
         f.stt = "你好";
       },
       {},
       {"reply", "translate", "copyTranscript", "favorite", "pin", "delete"},
       true},
      {"PIN-sealed",
       [](F& f) {
         // Until it is opened, the content of a sealed message is unknown, so nothing that would
         // use the content is offered.
         f.sealed = QByteArray("x");
         f.text.clear();
       },
       {},
       {"reply", "delete"},
       true},
      {"notice thread: no reply",
       {},
       [](MenuFacts& f) { f.chat = Chat::notice; },
       {"copy", "translate", "forward", "favorite", "pin", "delete"},
       true},
      {"card",
       [](F& f) {
         // A card has a text that can be copied, but translate is left out although the text is
         // not empty.
         f.card = CardInfo{"s", "ann", "", "", ""};
         f.text = "名片";
       },
       {},
       {"reply", "copy", "forward", "favorite", "pin", "delete"},
       true},
  };
  // check() uses non-fatal expectations, so a failing case does not hide the ones after it.
  for (const Case& c : cases) check(c);
}

TEST(MessageOptions, GroupByRoleAndState) {
  // An administrator's facts are group facts with one more flag, so the role is tested inside a
  // group.
  const auto admin = [](MenuFacts& f) {
    inGroup(f);
    f.admin = true;
  };
  // An ordinary member cannot pin, and report takes a place for other people's messages. An
  // administrator gains pin and, for the administrator's own fresh text, has recall where others'
  // messages have report. Unlike in a 1:1 chat, own text in a group has no edit entry.
  const Case cases[] = {
      {"member's text, I am a member",
       member,
       inGroup,
       {"reply", "copy", "translate", "forward", "favorite", "report", "delete"},
       true},
      {"member's text, I am an admin",
       member,
       admin,
       {"reply", "copy", "translate", "forward", "favorite", "pin", "report", "delete"},
       true},
      {"own text, admin",
       own,
       admin,
       {"reply", "copy", "translate", "forward", "favorite", "pin", "recall", "delete"},
       true},
      {"own text in a group that is gone",
       own,
       [](MenuFacts& f) {
         // The administrator flag stays set to show that an unusable group outweighs it: reply,
         // pin, recall and the reactions disappear, while entries that work on the local copy
         // remain.
         inGroup(f);
         f.admin = true;
         f.groupUsable = false;
       },
       {"copy", "translate", "forward", "favorite", "delete"},
       false},
      {"blocked sender",
       member,
       [](MenuFacts& f) {
         // A blocked sender's message keeps copy, report and delete, but can neither be answered
         // nor passed on.
         inGroup(f);
         f.senderBlocked = true;
       },
       {"copy", "report", "delete"},
       false},
      {"locked PIN message",
       [](F& f) {
         // The text is filled in although the message is locked, to show that the menu goes by the
         // lock and does not offer copy just because a text is there.
         member(f);
         f.sealed = QByteArray("x");
         f.text = "秘密";
       },
       inGroup,
       {"reply", "report", "delete"},
       true},
      {"opened PIN message",
       [](F& f) {
         // The same message as above with unlocked set. Opening it adds copy and nothing else, so
         // its content still cannot be forwarded, translated or favorited.
         member(f);
         f.sealed = QByteArray("x");
         f.text = "秘密";
       },
       [](MenuFacts& f) {
         inGroup(f);
         f.unlocked = true;
       },
       {"reply", "copy", "report", "delete"},
       true},
      {"member's voice with transcript",
       [](F& f) {
         // The order differs from the 1:1 case: in a group copyTranscript stands before translate,
         // so the two lists cannot share one expectation.
         member(f);
         voice(f);
         f.stt = "你好";
       },
       inGroup,
       {"reply", "copyTranscript", "translate", "favorite", "report", "delete"},
       true},
      {"burned: reactions stay in groups",
       [](F& f) {
         // The same burned message as in the 1:1 cases, but in a group it keeps its reactions and
         // can be reported.
         member(f);
         f.burned = models::BurnEnd::viewed;
         f.text.clear();
       },
       inGroup,
       {"report", "delete"},
       true},
  };
  for (const Case& c : cases) check(c);
}

TEST(MessageOptions, LabelsAndTheDestructiveEntry) {
  // A pinned image is used because it has download, sticker and pin together, which the label
  // checks below need.
  const MessageOptions received =
      messageOptions(message(image), facts([](MenuFacts& f) { f.pinned = true; }));
  for (const MessageAction& action : received.actions) {
    // Compares both ways: delete has to be marked as destructive, and an entry with another id
    // must not be.
    EXPECT_EQ(action.destructive, action.id == "delete") << action.id.toStdString();
    EXPECT_FALSE(action.label.isEmpty()) << action.id.toStdString();
  }
  // Gives an empty string for an id the menu lacks, so a missing entry shows up as a wrong label.
  const auto label = [](const MessageOptions& options, const char* id) {
    for (const MessageAction& action : options.actions) {
      if (action.id == QLatin1String(id)) return action.label;
    }
    return QString();
  };
  // The wording depends on the facts and the kind: an image offers the original picture while a
  // video just says download, and pin reads as unpin once the message is pinned.
  EXPECT_EQ(label(received, "download"), "下载原图");
  EXPECT_EQ(label(received, "pin"), "取消置顶");
  EXPECT_EQ(label(messageOptions(message([](F& f) { f.media = media("video"); }), facts()), "download"),
            "下载");
  EXPECT_EQ(label(messageOptions(message(), facts()), "pin"), "置顶");
  EXPECT_TRUE(received.has("sticker"));
  EXPECT_FALSE(received.has("edit"));
}

TEST(MessageOptions, WordReactionsAreTheLetterOnes) {
  // Filters the quick row by the function under test and keeps its order, so the result shows
  // which of the offered reactions are drawn as words.
  QStringList words;
  for (const QString& reaction : quickReactions()) {
    if (isTextReaction(reaction)) words.append(reaction);
  }
  EXPECT_EQ(words, (QStringList{"OK", "GOT IT"}));
  // Only ASCII letters have a word picture: letters of other scripts stay text.
  const std::pair<const char*, bool> cases[] = {
      {"", false},     {"OK!", false},  {"ok", true},  {" ", true},
      {"CAFÉ", false}, {"好的", false}, {"ΩK", false}, {"OK2", false},
  };
  // The literals are converted as UTF-8 so that accented and non-Latin letters are tested as
  // characters. Lower case and a lone space count as words, while an empty string, a digit or a
  // punctuation mark does not.
  for (const auto& [reaction, word] : cases)
    EXPECT_EQ(isTextReaction(QString::fromUtf8(reaction)), word) << reaction;
}

TEST(MessageOptions, Albums) {
  // Three received images. An album's menu is shorter than that of a single image: it has no
  // sticker, download or pin entry.
  const QList<Message> pictures{message(image), message(image), message(image)};
  const MessageOptions mine = albumOptions(pictures, facts([](MenuFacts& f) {
                                             f.favorited = true;
                                             f.mine = {"👍"};
                                           }));
  EXPECT_EQ(mine.ids(), (QStringList{"reply", "forward", "unfavorite", "delete"}));
  EXPECT_EQ(mine.reactions, quickReactions());
  // The reactions already given are passed through from the facts, so the menu can mark them.
  EXPECT_EQ(mine.mine, (QSet<QString>{"👍"}));

  // Both messages are sealed, so there is nothing in the album that could be sent on or kept.
  const QList<Message> sealed{message([](F& f) {
                                image(f);
                                f.sealed = QByteArray("x");
                              }),
                              message([](F& f) {
                                image(f);
                                f.sealed = QByteArray("x");
                              })};
  EXPECT_EQ(albumOptions(sealed, facts()).ids(), (QStringList{"reply", "delete"}))
      << "none can be forwarded: neither forward nor favourite";
  // As for single messages, a notice thread takes away reply and leaves the rest of the album
  // menu.
  EXPECT_EQ(albumOptions(pictures, facts([](MenuFacts& f) { f.chat = Chat::notice; })).ids(),
            (QStringList{"forward", "favorite", "delete"}));

  // One of the two images names a member as its sender, and in a group the album can then be
  // reported.
  const QList<Message> members{message([](F& f) {
                                 image(f);
                                 f.from = "member";
                               }),
                               message(image)};
  EXPECT_EQ(albumOptions(members, facts(inGroup)).ids(),
            (QStringList{"reply", "forward", "favorite", "report", "delete"}));
  // An unusable group removes reply and the reactions, but the images can still be forwarded,
  // favorited, reported and deleted.
  const MessageOptions gone = albumOptions(members, facts([](MenuFacts& f) {
                                             inGroup(f);
                                             f.groupUsable = false;
                                           }));
  EXPECT_EQ(gone.ids(), (QStringList{"forward", "favorite", "report", "delete"}));
  EXPECT_TRUE(gone.reactions.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
