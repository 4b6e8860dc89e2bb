// Bound controls: masks and formats, what a text box writes into its source, the names the
// lookup key hands on, and controls kept in proportion.
#include <QLabel>
#include <QTest>

#include "formclasses/boundcontrols.h"
#include "formclasses/masks.h"
#include "formclasses/resizable.h"
#include "runtime/text.h"
#include "formtest.h"
#include "runtime/variables.h"

using formtest::num;
using formtest::text;

namespace {

TEST(Masks, WhatTheyAccept) {
  const xbase::FieldDef n3 = xbase::FieldDef::N("priority", 3);
  const xbase::FieldDef n92 = xbase::FieldDef::N("emp1reg", 9, 2);
  const xbase::FieldDef c10 = xbase::FieldDef::C("type", 10);
  const xbase::FieldDef d = xbase::FieldDef::D("date");
  struct Case {
    const char* mask;
    const xbase::FieldDef* field;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"999", &n3, "123", true},     {"999", &n3, "1234", false},       {"999", &n3, "1.5", false},
      {"999", &n3, "-12", true},     {"999", &n3, "a", false},          {"999999.99", &n92, "123456.78", true},
      {"999999.99", &n92, "1.234", false}, {"999999.99", &n92, "1234567", false}, {"", &n92, "123456.78", true},
      {"XXXXXXXXXX", &c10, "ANY text!", true}, {"XXXXXXXXXX", &c10, "ELEVEN CHAR", false},
      {"AA", &c10, "A1", false},     {"NN", &c10, "A1", true},          {"", &d, "12/31/2024", true},
      {"", &d, "12-31", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formclasses::maskAccepts(QString::fromLatin1(c.mask), c.field, QString::fromLatin1(c.text)), c.ok)
        << c.mask << " " << c.text;
}

struct Bound : ::testing::Test {
  formtest::Site site;
  std::unique_ptr<xbase::DataSession> data = site.session.newDataSession();
  formclasses::BindingScope scope;
  void SetUp() override {
    site.table("project", {{{"recnum", num("7")}, {"projtype", text("ROAD")}, {"wodate", xbase::Value::date(xbase::julianFromYmd(2024, 3, 9))}}});
    data->open(site.path("project"), "project").setBuffering(xbase::Buffering::OptimisticTable);
    scope.data = data.get();
    scope.vars = &site.session.vars();
  }
};

TEST_F(Bound, TextBoxShowsAndWritesItsSource) {
  formclasses::BoundTextBox type("project.projtype", {QString(), QStringLiteral("!")});
  type.attach(&scope);
  type.refresh();
  EXPECT_EQ(type.text(), QStringLiteral("ROAD"));
  EXPECT_EQ(type.maxLength(), 10);
  type.setFocus();
  type.selectAll();
  QTest::keyClicks(&type, QStringLiteral("ditch"));
  EXPECT_EQ(type.text(), QStringLiteral("DITCH"));  // the format turns typing to capitals
  EXPECT_TRUE(type.store());
  EXPECT_EQ(data->get("project").get("projtype").str(), "DITCH     ");

  formclasses::BoundTextBox date("project.wodate");
  date.attach(&scope);
  date.refresh();
  EXPECT_EQ(date.text(), QStringLiteral("03/09/2024"));  // with the century
  date.setFocus();
  date.selectAll();
  QTest::keyClicks(&date, QStringLiteral("02/30/2024"));
  EXPECT_FALSE(date.store());  // no such day: it stays typed and is not written
  EXPECT_EQ(date.text(), QStringLiteral("02/30/2024"));
  EXPECT_EQ(data->get("project").get("wodate").julian(), xbase::julianFromYmd(2024, 3, 9));
  date.selectAll();
  QTest::keyClicks(&date, QStringLiteral("12/31/2024"));
  EXPECT_TRUE(date.store());
  EXPECT_EQ(data->get("project").get("wodate").julian(), xbase::julianFromYmd(2024, 12, 31));
}

TEST_F(Bound, VariablesByTheirBareName) {
  site.session.setText("bproject", std::string(16, ' '));
  formclasses::BoundTextBox box("m.bproject");
  box.attach(&scope);
  EXPECT_EQ(box.lookupName(), "bproject");
  EXPECT_EQ(formclasses::BoundTextBox("project.projtype").lookupName(), "project.projtype");
  EXPECT_EQ(formclasses::BoundTextBox("BOPNO").lookupName(), "BOPNO");
  box.refresh();
  box.setFocus();
  QTest::keyClicks(&box, QStringLiteral("WO-7"));
  EXPECT_TRUE(box.store());
  EXPECT_EQ(site.session.text("bproject"), "WO-7" + std::string(12, ' '));
}

TEST(Resizable, KeepsControlsInProportion) {
  QWidget form;
  form.resize(400, 200);
  auto* label = new QLabel(QStringLiteral("x"), &form);
  label->setGeometry(100, 50, 80, 20);
  formclasses::Resizable r(&form);
  r.remember();
  form.resize(800, 400);
  r.AdjustControls();
  EXPECT_EQ(label->geometry(), QRect(200, 100, 160, 40));
}

}  // namespace
