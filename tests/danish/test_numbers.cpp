// Numbers on the whole text path, with the analyser loaded as the mode
// loads it: cardinals (units before tens, the tens counted in scores),
// thousands grouped by full stops, decimals after a comma, and ordinals
// where a full stop after the number cannot end a sentence that the
// number ends (the number alone, or after den). Transcriptions in the
// voice's symbols: ":" a long sound, q stød.
#include <gtest/gtest.h>

#include "danish_text.h"

namespace {

using danish::DanishText;

struct Case {
  const char *text;
  const char *spoken;
};

TEST(DanishNumbers, DigitStringsAreSpokenAsNumbers) {
  DanishText da(true);
  ASSERT_TRUE(da.ok());
  const Case cases[] = {
      {"21", "e : q n oO t y : v ax"},            // enogtyve
      {"50", "h a l t r eH s"},                   // halvtreds
      {"75", "f eH m q oO h a l f j a aR s"},     // femoghalvfjerds
      {"99", "n i : q oO h a l f eH m q s"},      // nioghalvfems
      {"101", "e d h u n aR dH ax oO e : q n"},   // et hundrede og en
      {"1.000", "e d t u : s ax n"},              // et tusind
      {"1000000", "e : q n m i l j o : q n"},     // en million
      {"2.000.000", "t o : q m i l j o : n aR"},  // to millioner
      {"1.234.567",                               // en million to hundrede og fireogtredive
       "e : q n m i l j o : q n t o : q h u n aR dH ax oO f i : aR oO t r a dH v ax "  // tusind fem
       "t u : s ax n f eH m q h u n aR dH ax oO s y w q oO t r eH s"},                 // hundrede og syvogtres
      {"1001", "e d t u : s ax n oO e : q n"},                                         // et tusind og en
      {"1100", "e d t u : s ax n e d h u n aR dH ax"},                                 // et tusind et hundrede
      {"2050", "t o : q t u : s ax n oO h a l t r eH s"},                              // to tusind og halvtreds
      {"1.001.000", "e : q n m i l j o : q n e d t u : s ax n"},                       // en million et tusind
      {"1.000.021", "e : q n m i l j o : q n oO e : q n oO t y : v ax"},
      {"3,5", "t r e : q k o m a f eH m q"},  // tre komma fem
      {"0", "n u l"},
      {"07", "n u l s y w q"},  // a leading zero: digit by digit
      // Every digit of a run, also after a lower digit or a zero.
      {"0743", "n u l s y w q f i : aR t r e : q"},
      {"04321098", "n u l f i : aR t r e : q t o : q e : q n n u l n i : q oO : d ax"},
      {"0555", "n u l f eH m q f eH m q f eH m q"},
      {"3,201", "t r e : q k o m a t o : q n u l e : q n"},
      {"743", "s y w q h u n aR dH ax oO t r e : q oO f oA aR"},  // syv hundrede og treogfyrre
  };
  for (const Case &c : cases) EXPECT_EQ(da.Say(c.text), c.spoken) << c.text;
}

TEST(DanishNumbers, FullStopAfterANumberMakesAnOrdinalWhereNoSentenceEnds) {
  DanishText da(true);
  ASSERT_TRUE(da.ok());
  const Case cases[] = {
      {"1.", "f oA aR s d ax"},                          // første
      {"2.", "a n ax n"},                                // anden
      {"3.", "t r eH dH j ax"},                          // tredje
      {"4.", "f j eH : aR"},                             // fjerde
      {"7.", "s y : v ax n ax"},                         // syvende
      {"12.", "t oO l q d ax"},                          // tolvte
      {"17.", "s oA d ax n ax"},                         // syttende
      {"21.", "e : q n oO t y : v ax n ax"},             // enogtyvende
      {"30.", "t r a dH i w d ax"},                      // tredivte
      {"50.", "h a l t r eH s ax n s t y : v ax n ax"},  // halvtredsindstyvende
      {"60.", "t r eH s ax n s t y : v ax n ax"},        // tresindstyvende
      {"101.", "e d h u n aR dH ax oO f oA aR s d ax"},  // et hundrede og første
      {"1.000.", "e d t u : s ax n ax"},                 // et tusinde
      {"den 3. maj", "d eH n t r eH dH j ax m aA j q"},  // the date
      // A sentence that the number ends, and decimals, stay cardinal.
      {"Jeg er 21.", "j aA j a aR e : q n oO t y : v ax"},
      {"3,5.", "t r e : q k o m a f eH m q"},
      {"0743.", "n u l s y w q f i : aR t r e : q"},
      {"21 dage.", "e : q n oO t y : v ax d a : ax"},
  };
  for (const Case &c : cases) EXPECT_EQ(da.Say(c.text), c.spoken) << c.text;
}

}  // namespace
