#include "formclasses/browsescreen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "formclasses/boundcontrols.h"
#include "runtime/order.h"
#include "runtime/session.h"
#include "runtime/text.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace formclasses {

namespace {

using runtime::dfilter::Condition;
using runtime::dfilter::Op;
using xbase::Decimal;
using xbase::Value;
using Kind = BrowseRange::Kind;

int32_t lastDate() { return xbase::julianFromYmd(2099, 12, 31); }

// The To default of a number range: every digit a nine.
Decimal numberTop(const BrowseRange& r) {
  std::string s(size_t(r.chars), '9');
  if (r.decimals > 0) s += "." + std::string(size_t(r.decimals), '9');
  return *Decimal::parse(s);
}

size_t textWidth(const BrowseRange& r) { return size_t(std::max(r.chars, r.run)); }

// A text bound as compared: in capitals, blank-padded to the longer of it and the field, so that
// the engine compares every character of both.
Value textBound(const std::string& bound, int fieldWidth) {
  std::string s = xbase::upperAscii(runtime::rtrim(bound));
  if (int(s.size()) < fieldWidth) s.resize(size_t(fieldWidth), ' ');
  return Value::character(s);
}

std::string withoutColon(std::string caption) {
  if (!caption.empty() && caption.back() == ':') caption.pop_back();
  return caption;
}

}  // namespace

void declareBrowseVariables(runtime::Session& s, const BrowseScreenDef& def) {
  for (const BrowseRange& r : def.ranges) {
    switch (r.kind) {
      case Kind::Number:
        s.setNumber(r.from, Decimal());
        s.setNumber(r.to, numberTop(r));
        break;
      case Kind::Text: {
        // As wide as the box takes (a variable keeps its width when typed into), so that ten Z
        // letters typed into a To of five stay ten; the default's trailing blanks do not count.
        std::string to(size_t(r.run), 'Z');
        to.resize(textWidth(r), ' ');
        s.setText(r.from, std::string(textWidth(r), ' '));
        s.setText(r.to, to);
        break;
      }
      case Kind::Date:
        s.setDate(r.from, 0);
        s.setDate(r.to, lastDate());
        break;
    }
  }
  if (!def.sortVariable.empty()) s.setText(def.sortVariable, def.initialSort ? def.initialSort : "");
  for (const BrowseChoice& c : def.choices) s.setText(c.variable, c.initial);
  if (!def.editVariable.empty()) s.setText(def.editVariable, "No");
}

void releaseBrowseVariables(runtime::Session& s, const BrowseScreenDef& def) {
  for (const BrowseRange& r : def.ranges) {
    s.vars().remove(r.from);
    s.vars().remove(r.to);
  }
  if (!def.sortVariable.empty()) s.vars().remove(def.sortVariable);
  for (const BrowseChoice& c : def.choices) s.vars().remove(c.variable);
  if (!def.editVariable.empty()) s.vars().remove(def.editVariable);
}

std::string browseSortTag(const BrowseScreenDef& def, const std::string& entry) {
  const std::string e = runtime::rtrim(entry);
  for (const auto& [name, tag] : def.sorts)
    if (e == name) return tag;
  return def.otherTag;
}

std::vector<Condition> browseConditions(const BrowseScreenDef& def, const runtime::Session& s,
                                        const xbase::Table& table) {
  std::vector<Condition> out;
  if (def.seed) out = def.seed(s, table);
  for (const BrowseRange& r : def.ranges) {
    switch (r.kind) {
      case Kind::Number: {
        const Decimal from = s.number(r.from), to = s.number(r.to);
        const Condition::Form form = r.asText ? Condition::Form::Str : Condition::Form::Field;
        if (!from.isZero()) out.push_back({r.field, form, 10, r.decimals, Op::Ge, Value::number(from)});
        if (!(to == numberTop(r))) out.push_back({r.field, form, 10, r.decimals, Op::Le, Value::number(to)});
        break;
      }
      case Kind::Text: {
        const int i = table.fieldIndex(r.field);
        const int width = i >= 0 ? int(table.field(i).length) : r.run;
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
  if (def.after) {
    std::vector<Condition> more = def.after(s, table);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::vector<CursorTableModel::Column> everyFieldColumn(const xbase::Table& table, bool editable) {
  std::vector<CursorTableModel::Column> cols;
  for (const xbase::FieldDef& f : table.fields()) {
    if (f.type == 'G') continue;
    cols.push_back({xbase::lowerAscii(f.name), QString::fromStdString(xbase::lowerAscii(f.name)), editable});
  }
  return cols;
}

BrowseScreen::BrowseScreen(const runtime::FormEnv& env, BrowseScreenDef def, QWidget* parent)
    : RptForm(env, def.name, def.title, runtime::SessionMode::Caller, parent), def_(std::move(def)) {
  if (!tables().find(def_.alias)) throw xbase::error(xbase::errc::not_found, runtime::toTable(def_.missing));
  declareBrowseVariables(session(), def_);
  Label1->setText(QStringLiteral("Browse Form Selection Screen"));

  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  auto* grid = new QGridLayout;
  int row = 0;
  auto list = [&](const QString& caption, const std::string& var, const std::vector<const char*>& entries,
                  const QString& objectName) {
    auto* label = new QLabel(caption, this);
    std::vector<BoundComboBox::Item> items;
    for (const char* e : entries) items.push_back({QString::fromLatin1(e), e});
    auto* box = bind(new BoundComboBox("m." + var, items, this));
    box->setObjectName(objectName);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row++, 1, 1, 2);
    return box;
  };
  if (!def_.ranges.empty()) {
    const QString headings[] = {def_.includeHeading ? QStringLiteral("Include") : QString(), def_.fromHeading,
                                def_.toHeading};
    for (int c = 0; c < 3; ++c) {
      auto* h = new QLabel(headings[c], this);
      h->setObjectName(QStringLiteral("lblHead%1").arg(c + 1));
      grid->addWidget(h, row, c);
    }
    ++row;
  }
  for (const BrowseRange& r : def_.ranges) {
    auto* caption = new QLabel(QString::fromLatin1(r.caption), this);
    grid->addWidget(caption, row, 0);
    QString mask;
    QString format = r.format ? QString::fromLatin1(r.format) : QString();
    int chars = 12;
    switch (r.kind) {
      case Kind::Number:
        mask = QString(r.chars, QLatin1Char('9'));
        if (r.decimals > 0) mask += QLatin1Char('.') + QString(r.decimals, QLatin1Char('9'));
        break;
      case Kind::Text:
        mask = QString(r.chars, QLatin1Char('!'));
        chars = r.chars;
        break;
      case Kind::Date:
        mask = QStringLiteral("99/99/9999");
        format = QStringLiteral("K");
        break;
    }
    int c = 1;
    for (const char* var : {r.from, r.to}) {
      auto* box = bind(new BoundTextBox(std::string("m.") + var, {mask, format}, this));
      box->setObjectName(QString::fromLatin1(var));
      box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('N')) * (std::min(chars, 40) + 1));
      if (const char* status = c == 1 ? r.fromStatus : r.toStatus) box->setStatusTip(QString::fromLatin1(status));
      if (r.lookup && def_.lookupBox) def_.lookupBox(box);
      if (c == 1) caption->setBuddy(box);
      grid->addWidget(box, row, c++);
    }
    ++row;
  }
  if (!def_.sortVariable.empty()) {
    std::vector<const char*> entries;
    for (const auto& s : def_.sorts) entries.push_back(s.first);
    sortList = list(def_.sortCaption, def_.sortVariable, entries, QString::fromStdString(def_.sortVariable));
  }
  for (const BrowseChoice& ch : def_.choices)
    list(QString::fromLatin1(ch.caption), ch.variable, ch.entries, QString::fromLatin1(ch.variable));
  if (!def_.editVariable.empty())
    list(QStringLiteral("Allow Editing in Browse Window?"), def_.editVariable, {"Yes", "No"},
         QString::fromStdString(def_.editVariable));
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

BrowseScreen::~BrowseScreen() {
  if (!closed_) releaseBrowseVariables(session(), def_);
}

xbase::Cursor& BrowseScreen::master() { return tables().get(def_.alias); }

BrowseOutcome BrowseScreen::outcome() const {
  if (!browsed_) return BrowseOutcome::Cancelled;
  if (pastEnd_) return BrowseOutcome::PastEnd;
  return escaped_ ? BrowseOutcome::Cancelled : BrowseOutcome::OnRow;
}

bool BrowseScreen::storeRanges() {
  for (BoundControl* c : controls()) {
    if (c->store()) continue;
    c->widget()->setFocus();
    const std::string var = c->source().variable();
    std::string which = var;
    for (const BrowseRange& r : def_.ranges) {
      if (var == r.from) which = withoutColon(r.caption) + " (From)";
      if (var == r.to) which = withoutColon(r.caption) + " (To)";
    }
    const auto* box = qobject_cast<const QLineEdit*>(c->widget());
    const std::string typed = box ? runtime::toTable(box->text().trimmed()) : std::string();
    session().notifier().message("\"" + typed + "\" is not a valid value for " + which + "; nothing was browsed.",
                                 env().caption, runtime::Icon::Exclamation);
    return false;
  }
  return true;
}

void BrowseScreen::newFilter() {
  if (!storeRanges()) return;
  xbase::Cursor& m = master();
  m.clearFilter();
  if (!def_.sortVariable.empty()) runtime::setOrder(m, browseSortTag(def_, session().text(def_.sortVariable)));
  try {
    std::vector<Condition> conditions = browseConditions(def_, session(), m.table());
    m.goTop();
    runtime::dfilter::apply(tables(), m, conditions);
    m.goTop();
  } catch (const xbase::error& e) {
    // A bound the filter cannot take: said, and the table stays unfiltered in its new order.
    m.clearFilter();
    session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    return;
  }
  browse();
  close();
}

void BrowseScreen::previousFilter() {
  browse();
  close();
}

void BrowseScreen::clearFilter() {
  xbase::Cursor& m = master();
  m.clearFilter();
  m.goTop();
  browse();
  close();
}

void BrowseScreen::browse() {
  storeControls();
  tables().select(def_.alias);
  const bool editable =
      def_.editVariable.empty() ? def_.alwaysEditable : runtime::rtrim(session().text(def_.editVariable)) == "Yes";
  BrowseSpec spec;
  spec.columns = def_.columns ? def_.columns(master().table(), editable) : everyFieldColumn(master().table(), editable);
  spec.layoutName = editable ? def_.layoutEditable : def_.layoutReadOnly;
  spec.refused = [this](const QString& heading, const QString& typed) {
    session().notifier().message("\"" + runtime::toTable(typed) + "\" is not a value for " + runtime::toTable(heading) +
                                     "; the cell keeps what it held.",
                                 env().caption, runtime::Icon::Exclamation);
  };
  spec.rule = def_.rule;
  spec.told = [this](const std::string& message) {
    session().notifier().message(message, env().caption, runtime::Icon::Exclamation);
  };
  BrowseWindow w(master(), def_.browseTitle, std::move(spec), parentWidget() ? parentWidget() : this);
  browsed_ = true;
  w.exec();
  escaped_ = w.leftWithEsc();
  pastEnd_ = master().eof();
}

void BrowseScreen::done(int r) {
  if (!closed_) {
    closed_ = true;
    releaseBrowseVariables(session(), def_);
    // The last browse is recorded at every close, "Exit" included.
    tables().select(def_.alias);
    runtime::dfilter::save(session(), tables());
    tables().select(def_.alias);
  }
  RptForm::done(r);
}

bool BrowseScreen::keyPress(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) escaped_ = true;  // the screen left without a browse
  return def_.keyPress ? def_.keyPress(*this, e) : false;
}

void BrowseScreen::showEvent(QShowEvent* e) {
  RptForm::showEvent(e);
  if (opensMaximised(session()))
    setWindowState(def_.maximise ? windowState() | Qt::WindowMaximized : windowState() & ~Qt::WindowMaximized);
}

BrowseOutcome openBrowseScreen(runtime::Session& s, const std::string& name, const std::string& caption,
                               xbase::DataSession& data, QWidget* parent) {
  const runtime::FormEntry* entry = s.registry().form(name);
  if (!entry) return BrowseOutcome::Cancelled;
  std::unique_ptr<runtime::FormActions> made;
  try {
    made.reset(entry->make(runtime::FormEnv{&s, caption, &data}));
  } catch (const xbase::error& e) {
    s.notifier().message(e.what(), caption, runtime::Icon::Stop);
    return BrowseOutcome::Cancelled;
  }
  auto* screen = dynamic_cast<BrowseScreen*>(made.get());
  if (!screen) return BrowseOutcome::Cancelled;
  if (parent && !screen->parentWidget()) screen->setParent(parent, screen->windowFlags());
  screen->execModal();
  return screen->outcome();
}

}  // namespace formclasses
