// The coded option lists: the box each bound name narrows to, the focus round trip, the typed
// completion of account and its question for a value the table lacks.
#include <gtest/gtest.h>

#include "formclasses/formtest.h"
#include "runtime/text.h"
#include "formclasses/combos.h"
#include "xbase/session.h"

namespace {

using formtest::num;
using formtest::text;

TEST(Combos, BoxOfTheBoundName) {
  struct Case {
    int (*rule)(const std::string&);
    const char* name;
    int box;
  } cases[] = {
      {formclasses::sqloptBox, "injuryb", 67},        {formclasses::sqloptBox, "defecte", 81},
      {formclasses::sqloptBox, "typezoneb", 110},     {formclasses::sqloptBox, "typeb", 71},
      {formclasses::sqloptBox, "type_interb", 98},    {formclasses::sqloptBox, "m.airbagsb", 64},
      {formclasses::sqloptBox, "nothingb", -1},       {formclasses::optionsBox, "oh1.hazmatre", 129},
      {formclasses::optionsBox, "oh1.hazmat", 109},   {formclasses::optionsBox, "oh1.soe_b3", 82},
      {formclasses::optionsBox, "oh1.pos_e", -1},     {formclasses::optionsBox, "oh1.severe", 2},
      {formclasses::cr86Box, "cr86.sixteen", 16},     {formclasses::cr86Box, "cr86.six", 1},
      {formclasses::cr87Box, "culvert.outgage", 18},  {formclasses::cr87Box, "culvert.roadid", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule(c.name), c.box) << c.name;
}

struct ComboSite : formtest::Site {
  xbase::DataSession& data = session.defaultData();
  ComboSite() {
    table("oh1opt", {{{"box", num("2")}, {"option", text("1")}, {"desc", text("Fatal")}},
                     {{"box", num("2")}, {"option", text("2")}, {"desc", text("Injury")}},
                     {{"box", num("129")}, {"option", text("HZ")}, {"desc", text("Hazmat released")}},
                     {{"box", num("109")}, {"option", text("Wk")}, {"desc", text("Workers present")}}});
    table("oh1", {{{"severe", text("")}}});
    data.open(path("oh1"), "oh1");
    data.open(path("oh1opt"), "oh1opt");
    data.select("oh1");
  }
};

TEST(Combos, FocusNarrowsToTheBoxAndLosingItRestores) {
  ComboSite s;
  formclasses::CodedCombo list(formclasses::optionsCombo(), s.data, s.notifier, "oh1.hazmatre");
  list.gotFocus();
  EXPECT_EQ(list.codes(), (std::vector<std::string>{"HZ"}));
  EXPECT_EQ(s.data.selected()->alias(), "oh1opt");
  list.lostFocus();
  EXPECT_FALSE(s.data.get("oh1opt").hasFilter());
  EXPECT_EQ(s.data.selected()->alias(), "oh1");

  formclasses::CodedCombo outside(formclasses::optionsCombo(), s.data, s.notifier, "oh1.nosuch");
  outside.gotFocus();
  EXPECT_EQ(outside.codes().size(), 4u);  // the whole table

  // The chosen code goes into the bound field.
  formclasses::CodedCombo severe(formclasses::optionsCombo(), s.data, s.notifier);
  severe.gotFocus();
  ASSERT_EQ(severe.codes(), (std::vector<std::string>{"1", "2"}));
  severe.setCurrentIndex(1);
  severe.lostFocus();
  EXPECT_EQ(runtime::rtrim(s.data.get("oh1").get("severe").str()), "2");
}

TEST(Combos, AccountCompletesAndAsksBeforeSavingATypedValue) {
  ComboSite s;
  s.data.get("oh1opt").setBuffering(xbase::Buffering::OptimisticTable);
  formclasses::CodedCombo list(formclasses::accountCombo(), s.data, s.notifier, "oh1.workers");
  list.gotFocus();
  list.complete(QChar('w'));  // case does not matter
  EXPECT_TRUE(list.isEditable());
  EXPECT_EQ(list.currentText(), "Wk");
  EXPECT_EQ(list.lastselstart, 1);
  EXPECT_EQ(list.lastsellength, 1);

  // An unknown value: No empties the text and leaves the table alone.
  list.setEditText("NEW");
  s.notifier.answers = {runtime::Answer::No};
  EXPECT_FALSE(list.checkTypedValue());
  EXPECT_TRUE(s.notifier.sawText("This value was not found in the table,\nDo you want to save it in the table?"));
  EXPECT_TRUE(list.currentText().isEmpty());
  EXPECT_EQ(s.other("oh1opt")->recordCount(), 4u);

  // Yes appends it and commits that row.
  list.setEditText("NEW");
  s.notifier.answers = {runtime::Answer::Yes};
  EXPECT_TRUE(list.checkTypedValue());
  EXPECT_EQ(s.other("oh1opt")->recordCount(), 5u);
  EXPECT_EQ(runtime::rtrim(s.field("oh1opt", 5, "option")), "NEW");
  EXPECT_EQ(list.currentText(), "NEW");

  // A value the table holds asks nothing.
  s.notifier.clear();
  list.setEditText("HZ");
  EXPECT_TRUE(list.checkTypedValue());
  EXPECT_TRUE(s.notifier.shown.empty());
}

}  // namespace
