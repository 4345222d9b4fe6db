/*
 * Feeds two records through a dictionary of single words and a weighted phrase, then checks the
 * category list, the counts of categories and leftover words, the token and sentence counters, and
 * the location of the phrase.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace vx::twc::test {

TEST(EngineSmoke, CountsWordsAndCategories) {
  Instance e(1);
  e.setDictionary(u"EMOTION\tHAPPY\t1\r\nEMOTION\tSAD\t1\r\nPLACE\tNEW_YORK\t2\r\n");
  e.beginUpdate();
  EXPECT_TRUE(e.processText(u"I was happy in New York. Then sad.", 1, 1));
  EXPECT_TRUE(e.processText(u"Happy days!", 2, 1));
  e.endUpdate();
  EXPECT_EQ(joined(e.categories()), "EMOTION|PLACE");
  EXPECT_EQ(table(e), "EMOTION:3@2 PLACE:2 | DAYS:1 I:1 IN:1 THEN:1 WAS:1");
  Counters c = e.counters();
  // New York counts as two tokens, giving ten in all; record 1 holds two sentences and record 2
  // holds one.
  EXPECT_EQ(c.tokens, 10u);
  EXPECT_EQ(c.sentences, 3u);
  EXPECT_EQ(render(e.locations(u"PLACE", u"W", 0, 0, LocationKind::Category, false)),
            "1.1:16-23/1/1*2");
}

}  // namespace vx::twc::test
