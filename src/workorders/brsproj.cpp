#include "workorders/brsproj.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "formclasses/boundcontrols.h"
#include "lookups/lookupkey.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace workorders {

namespace {

using runtime::dfilter::Condition;
using runtime::dfilter::Op;
using xbase::Decimal;
using xbase::Value;
using Kind = BrowseRange::Kind;

const Decimal& estimateTop() {
  static const Decimal d = *Decimal::parse("9999999999");
  return d;
}
const Decimal& amountTop() {
  static const Decimal d = *Decimal::parse("9999999.99");
  return d;
}
int32_t lastDate() { return xbase::julianFromYmd(2099, 12, 31); }

bool isZeroNumber(const Decimal& d) { return d.isZero(); }

// A text bound as compared: in capitals, blank-padded to the longer of it and the field, so that
// the engine compares every character of both.
Value textBound(const std::string& bound, int fieldWidth) {
  std::string s = xbase::upperAscii(runtime::rtrim(bound));
  if (int(s.size()) < fieldWidth) s.resize(size_t(fieldWidth), ' ');
  return Value::character(s);
}

}  // namespace

const std::vector<BrowseRange>& browseRanges() {
  static const std::vector<BrowseRange> v = {
      {"Estimate Number:", "f9estnuml", "t9estnuml", "recnum", Kind::Estimate},
      {"Total Estimate", "f9replacevl", "t9replacevl", "replacev", Kind::Amount},
      {"Inspector", "f9foremanl", "t9foremanl", "inspector", Kind::Text, 10, 5},
      {"Work Order Number", "f9projectl", "t9projectl", "workord", Kind::Text, 16, 16},
      {"Road Name", "f9rdnamel", "t9rdnamel", "roadname", Kind::Text, 30, 32},
      {"Route", "f9routel", "t9routel", "route", Kind::Text, 7, 7},
      {"Date Issued", "f9datel", "t9datel", "wodate", Kind::Date},
      {"Completion Date", "f9cdatel", "t9cdatel", "completed", Kind::Date},
      {"Proposed Start Date", "f9stdatel", "t9stdatel", "stdate", Kind::Date},
      {"Road Section", "f9locl", "t9locl", "loccode", Kind::Text, 15, 15},
      {"Sign Number", "bsignnum2", "esignnum2", "sign_no", Kind::Text, 20, 20},
      {"Culvert Number", "bculvnum2", "eculvnum2", "culv_no", Kind::Text, 20, 20},
      {"Bridge Number", "bbridgenum2", "ebridgenum2", "bridge", Kind::Text, 20, 20},
      {"Guardrail Number", "bguardnum2", "eguardnum2", "guard_no", Kind::Text, 20, 20},
  };
  return v;
}

const std::vector<std::pair<const char*, const char*>>& browseSorts() {
  static const std::vector<std::pair<const char*, const char*>> v = {
      {"Work Order Number", "workord"}, {"Road Name", "roadname"},         {"Route", "route"},
      {"Total Estimate", "replacev"},   {"Proposed Start Date", "stdate"}, {"Estimate Number", "recnum"},
      {"Priority", "priority"},         {"Project Type", "projtype"},
  };
  return v;
}

std::string browseSortTag(const std::string& entry) {
  const std::string e = runtime::rtrim(entry);
  for (const auto& [name, tag] : browseSorts())
    if (e == name) return tag;
  return "recnum";
}

void declareBrowseVariables(runtime::Session& s) {
  for (const BrowseRange& r : browseRanges()) {
    switch (r.kind) {
      case Kind::Estimate:
      case Kind::Amount:
        s.setNumber(r.from, Decimal());
        s.setNumber(r.to, r.kind == Kind::Estimate ? estimateTop() : amountTop());
        break;
      case Kind::Text: {
        // As wide as the box takes (a variable keeps its width when typed into), so that ten Z
        // letters in the inspector's To stay ten; the default's trailing blanks do not count.
        const size_t width = size_t(std::max(r.chars, r.run));
        std::string to(size_t(r.run), 'Z');
        to.resize(width, ' ');
        s.setText(r.from, std::string(width, ' '));
        s.setText(r.to, to);
        break;
      }
      case Kind::Date:
        s.setDate(r.from, 0);
        s.setDate(r.to, lastDate());
        break;
    }
  }
  s.setText("rpt_srt4l", "Road Name");
}

void releaseBrowseVariables(runtime::Session& s) {
  for (const BrowseRange& r : browseRanges()) {
    s.vars().remove(r.from);
    s.vars().remove(r.to);
  }
  s.vars().remove("rpt_srt4l");
}

std::vector<Condition> browseConditions(const runtime::Session& s, const xbase::Table& project) {
  std::vector<Condition> out;
  out.push_back({"workcode", Condition::Form::Field, 10, 0, Op::Ge, Value::number(Decimal())});
  for (const BrowseRange& r : browseRanges()) {
    switch (r.kind) {
      case Kind::Estimate:
      case Kind::Amount: {
        const int decimals = r.kind == Kind::Amount ? 2 : 0;
        const Decimal from = s.number(r.from), to = s.number(r.to);
        const Decimal& top = r.kind == Kind::Amount ? amountTop() : estimateTop();
        if (!isZeroNumber(from))
          out.push_back({r.field, Condition::Form::Str, 10, decimals, Op::Ge, Value::number(from)});
        if (!(to == top)) out.push_back({r.field, Condition::Form::Str, 10, decimals, Op::Le, Value::number(to)});
        break;
      }
      case Kind::Text: {
        const int i = project.fieldIndex(r.field);
        const int width = i >= 0 ? int(project.field(i).length) : r.run;
        const std::string from = runtime::rtrim(s.text(r.from)), to = runtime::rtrim(s.text(r.to));
        if (!from.empty()) out.push_back({r.field, Condition::Form::Upper, 10, 0, Op::Ge, textBound(from, width)});
        if (to != std::string(size_t(r.run), 'Z'))
          out.push_back({r.field, Condition::Form::Upper, 10, 0, Op::Le, textBound(to, width)});
        break;
      }
      case Kind::Date: {
        const int32_t from = s.date(r.from), to = s.date(r.to);
        if (from != 0) out.push_back({r.field, Condition::Form::Field, 10, 0, Op::Ge, Value::date(from)});
        if (to != lastDate()) out.push_back({r.field, Condition::Form::Field, 10, 0, Op::Le, Value::date(to)});
        break;
      }
    }
  }
  return out;
}

std::vector<formclasses::CursorTableModel::Column> projectBrowseColumns() {
  using Col = formclasses::CursorTableModel::Column;
  std::vector<Col> v = {
      {"workord", QStringLiteral("Work Order"), true},
      {"wodate", QStringLiteral("Work Order Date"), true},
      {"stdate", QStringLiteral("stdate"), true},
      {"enddate", QStringLiteral("enddate"), true},
      {"completed", QStringLiteral("Date Completed"), true},
      {"route", QStringLiteral("Route"), true},
      {"roadname", QStringLiteral("Road Name"), true},
      {"inspector", QStringLiteral("inspector"), true},
      {"replacev", QStringLiteral("Total Estimate"), true},
      {"beglog", QStringLiteral("Begin Log"), true},
      {"endlog", QStringLiteral("End Log"), true},
      {"twp", QStringLiteral("Twp"), true},
  };
  for (const char* f : {"sec", "distrct", "type", "class", "cond", "length", "width", "adt", "priority"})
    v.push_back({f, QString::fromLatin1(f), true});
  v.push_back({"allemptot", QStringLiteral("Total Labor"), true});
  v.push_back({"alleqptot", QStringLiteral("Total Eqp"), true});
  v.push_back({"allmattot", QStringLiteral("Total Materials"), true});
  v.push_back({"recnum", QStringLiteral("Estimate #"), false});
  v.push_back({"projtype", QStringLiteral("Type"), true});
  v.push_back({"notes", QStringLiteral("Notes Displayed"), false, 40});
  v.push_back({"notes", QStringLiteral("notes"), true});
  return v;
}

BrsProjForm::BrsProjForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent)
    : RptForm(env, "brsproj", QStringLiteral("Project File Browse"), runtime::SessionMode::Caller, parent),
      lookups_(lookups) {
  if (!tables().find("project"))
    throw xbase::error(xbase::errc::not_found, "The work order table (project) is not open for the browse");
  declareBrowseVariables(session());
  Label1->setText(QStringLiteral("Browse Form Selection Screen"));

  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  auto* grid = new QGridLayout;
  int row = 0;
  const char* headings[] = {"Include", "FROM", "TO"};
  for (int c = 0; c < 3; ++c) {
    auto* h = new QLabel(QString::fromLatin1(headings[c]), this);
    h->setObjectName(QStringLiteral("lblHead%1").arg(c + 1));
    grid->addWidget(h, row, c);
  }
  ++row;
  for (const BrowseRange& r : browseRanges()) {
    auto* caption = new QLabel(QString::fromLatin1(r.caption), this);
    grid->addWidget(caption, row, 0);
    QString mask;
    QString format;
    int chars = 12;
    switch (r.kind) {
      case Kind::Estimate:
        mask = QStringLiteral("9999999999");
        break;
      case Kind::Amount:
        mask = QStringLiteral("9999999.99");
        break;
      case Kind::Text:
        mask = QString(r.chars, QLatin1Char('!'));
        chars = r.chars;
        if (std::string_view(r.field) == "roadname") format = QStringLiteral("K");
        break;
      case Kind::Date:
        mask = QStringLiteral("99/99/9999");
        format = QStringLiteral("K");
        break;
    }
    int c = 1;
    for (const char* var : {r.from, r.to}) {
      auto* box = bind(new formclasses::BoundTextBox(std::string("m.") + var, {mask, format}, this));
      box->setObjectName(QString::fromLatin1(var));
      box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('N')) * (chars + 1));
      if (c == 1) caption->setBuddy(box);
      grid->addWidget(box, row, c++);
    }
    ++row;
  }
  auto* sortCaption = new QLabel(QStringLiteral("Sort Order"), this);
  std::vector<formclasses::BoundComboBox::Item> items;
  for (const auto& [name, tag] : browseSorts()) items.push_back({QString::fromLatin1(name), name});
  auto* sort = bind(new formclasses::BoundComboBox("m.rpt_srt4l", items, this));
  sort->setObjectName(QStringLiteral("rpt_srt4"));
  rpt_srt4 = sort;
  sortCaption->setBuddy(sort);
  grid->addWidget(sortCaption, row, 0);
  grid->addWidget(sort, row, 1, 1, 2);
  column->addLayout(grid);

  auto* buttons = new QWidget(this);
  buttons->setObjectName(QStringLiteral("cmdopts"));
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, buttons);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttonRow->addWidget(b);
    return b;
  };
  cmdcont = button("cmdcont", QStringLiteral("Browse/New Filter"));
  cmdexit = button("cmdexit", QStringLiteral("&Exit"));
  Command1 = button("Command1", QStringLiteral("Browse/Previous Filter"));
  Command2 = button("Command2", QStringLiteral("Browse/Clear Filter"));
  column->addStretch(1);
  column->addWidget(buttons);
  connect(cmdcont, &QPushButton::clicked, this, [this] { newFilter(); });
  connect(Command1, &QPushButton::clicked, this, [this] { previousFilter(); });
  connect(Command2, &QPushButton::clicked, this, [this] { clearFilter(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] {
    prtwhere = "Exit";
    close();
  });
  finishDesign({});
}

BrsProjForm::~BrsProjForm() {
  if (!closed_) releaseBrowseVariables(session());
}

xbase::Cursor& BrsProjForm::project() { return tables().get("project"); }

bool BrsProjForm::storeRanges() {
  for (formclasses::BoundControl* c : controls()) {
    if (c->store()) continue;
    c->widget()->setFocus();
    const std::string var = c->source().variable();
    std::string which = var;
    for (const BrowseRange& r : browseRanges()) {
      std::string caption = r.caption;
      if (!caption.empty() && caption.back() == ':') caption.pop_back();
      if (var == r.from) which = caption + " (From)";
      if (var == r.to) which = caption + " (To)";
    }
    const auto* box = qobject_cast<const QLineEdit*>(c->widget());
    const std::string typed = box ? runtime::toTable(box->text().trimmed()) : std::string();
    session().notifier().message("\"" + typed + "\" is not a valid value for " + which + "; nothing was browsed.",
                                 env().caption, runtime::Icon::Exclamation);
    return false;
  }
  return true;
}

void BrsProjForm::newFilter() {
  if (!storeRanges()) return;
  xbase::Cursor& p = project();
  p.clearFilter();
  runtime::setOrder(p, browseSortTag(session().text("rpt_srt4l")));
  try {
    std::vector<Condition> conditions = browseConditions(session(), p.table());
    p.goTop();
    runtime::dfilter::apply(tables(), p, conditions);
    p.goTop();
  } catch (const xbase::error& e) {
    // A bound the filter cannot take: said, and the table stays unfiltered in its new order.
    p.clearFilter();
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    return;
  }
  browse();
  close();
}

void BrsProjForm::previousFilter() {
  browse();
  close();
}

void BrsProjForm::clearFilter() {
  xbase::Cursor& p = project();
  p.clearFilter();
  p.goTop();
  browse();
  close();
}

void BrsProjForm::browse() {
  tables().select("project");
  formclasses::BrowseSpec spec;
  spec.columns = projectBrowseColumns();
  spec.layoutName = "project";
  spec.refused = [this](const QString& heading, const QString& typed) {
    session().notifier().message("\"" + runtime::toTable(typed) + "\" is not a value for " + runtime::toTable(heading) +
                                     "; the cell keeps what it held.",
                                 env().caption, runtime::Icon::Exclamation);
  };
  formclasses::BrowseWindow w(project(), QStringLiteral("Project"), std::move(spec),
                              parentWidget() ? parentWidget() : this);
  w.exec();
  escaped_ = w.leftWithEsc();
}

void BrsProjForm::done(int r) {
  if (!closed_) {
    closed_ = true;
    releaseBrowseVariables(session());
    // The last browse is recorded at every close, "Exit" included.
    tables().select("project");
    runtime::dfilter::save(session(), tables());
    tables().select("project");
  }
  RptForm::done(r);
}

bool BrsProjForm::keyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) escaped_ = true;  // the screen left without a browse
  if (e->modifiers() != Qt::NoModifier || e->key() != Qt::Key_F5) return e->key() == Qt::Key_F6;
  lookups::lookupKey(*this, lookups_, {}, true);
  return true;
}

}  // namespace workorders
