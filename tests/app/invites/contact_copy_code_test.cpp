/*
 * Checks the text a contact is copied as: a fixed prefix followed directly by one invite link,
 * which parsing takes apart again.
 */
#include "invites/contact_copy_code.h"

#include <gtest/gtest.h>

namespace velaro::app::invites {
namespace VELARO_FILE_SCOPE {

TEST(ContactCopyCode, CarriesOneInviteLinkAfterItsPrefix) {
  const InviteLink link{.h = QStringLiteral("SidA"), .e = models::timeFromSeconds(600), .t = QStringLiteral("tok")};
  const QString code = contactCopyCode(link);
  EXPECT_EQ(code, "ZVQ-COPY-1:im://add?v=1&h=SidA&e=600&t=tok");

  // White space around the code is dropped, as may come along when text is pasted.
  const auto parsed = parseContactCopyCode(QStringLiteral(" \n") + code + QStringLiteral("\t "));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->h, "SidA");
  EXPECT_EQ(parsed->t, "tok");

  // The prefix has to match exactly, version number and capitals included, and what follows it has
  // to be a valid link. A bare link is therefore no copy code.
  for (const QString& text : {link.toUri(), QStringLiteral("ZVQ-COPY-1:"), QStringLiteral("ZVQ-COPY-1:hello"),
                              QStringLiteral("ZVQ-COPY-2:") + link.toUri(), QStringLiteral("zvq-copy-1:") + link.toUri()}) {
    EXPECT_FALSE(parseContactCopyCode(text)) << text.toStdString();
  }
}

}  // namespace
}  // namespace velaro::app::invites
