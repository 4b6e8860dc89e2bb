/*
 * Turns a report definition into a selection form and runs the definition's steps around an
 * output. The constructor makes a session variable and a bound control for each criterion. When an
 * output button is pressed, output() of the base class calls selectRows(), which leaves the alias
 * and the layout to send in prepared_, and ends with afterOutput() for the finishing step.
 * addReport() files the definition under its name, from which the registered factory later builds
 * the form.
 */
#include "reports/reportform.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <algorithm>
#include <map>

#include "formclasses/boundcontrols.h"
#include "lookups/lookupkey.h"
#include "runtime/registry.h"

namespace reports {

namespace {
constexpr int kWidth = 640;  // the narrowest a selection form opens
}  // namespace

// The base class is built first and reads formName and caption before def is moved from, so the
// body must use def_.
ReportForm::ReportForm(const runtime::FormEnv& env, ReportDef def, const lookups::Lookups* lookups, QWidget* parent)
    : SelectionForm(env, def.formName, def.caption, parent), def_(std::move(def)), lookups_(lookups) {
  // The variables come before the controls, which are bound to them as "m.<variable>" further
  // down.
  for (const Criterion& c : def_.criteria) session().vars().set(c.variable, c.initial);
  if (!def_.layouts.empty()) reportfilename = def_.layouts.front().name;
  tables().settings().deleted = true;
  openTables(def_.tables);
  if (!def_.tables.empty()) tables().select(def_.tables.front().alias);
  Label1->setText(def_.title.isEmpty() ? def_.caption : def_.title);

  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  // Criteria without a page sit on the form; the others on the pages of a tab widget, the To
  // bound of each From/To pair beside its From bound under the headings "From" and "To".
  auto* criteria = new QGridLayout;
  criteria->setColumnStretch(2, 1);
  QTabWidget* pages = nullptr;
  std::map<QString, std::pair<QGridLayout*, int>> pageGrids;
  // Next free row of the grid for criteria without a page. A page's own counter starts at 1,
  // because its row 0 holds the headings.
  int row = 0;
  for (const Criterion& c : def_.criteria) {
    QGridLayout* grid = criteria;
    // Points at the row counter of the grid in use, so that the placing code below serves the form
    // and the pages alike.
    int* at = &row;
    QWidget* owner = this;
    if (!c.page.isEmpty()) {
      if (!pages) {
        pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("pages"));
        column->addWidget(pages);
      }
      auto it = pageGrids.find(c.page);
      if (it == pageGrids.end()) {
        auto* page = new QWidget(pages);
        page->setObjectName(c.page);
        auto* g = new QGridLayout(page);
        g->setColumnStretch(3, 1);
        g->addWidget(new QLabel(QStringLiteral("From"), page), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("To"), page), 0, 2);
        pages->addTab(page, c.page);
        it = pageGrids.emplace(c.page, std::pair{g, 1}).first;
      }
      grid = it->second.first;
      at = &it->second.second;
      owner = grid->parentWidget();
    }
    QWidget* control = nullptr;
    const std::string source = "m." + c.variable;
    if (!c.choices.empty()) {
      std::vector<formclasses::BoundComboBox::Item> items;
      for (const std::string& choice : c.choices) items.push_back({QString::fromStdString(choice), choice});
      control = bind(new formclasses::BoundComboBox(source, items, owner));
    } else {
      control = bind(new formclasses::BoundTextBox(source, {c.mask, QString()}, owner));
      // A mask of 3 characters gives a box 10 wide, one of 16 gives 18 and one of 30 gives 24.
      control->setMinimumWidth(control->fontMetrics().horizontalAdvance(QLatin1Char('n')) *
                               (c.page.isEmpty() ? 24 : std::clamp(int(c.mask.size()) + 2, 10, 24)));
    }
    control->setObjectName(QString::fromStdString(c.variable));
    control->setStatusTip(c.statusText);
    if (c.rightClickLookup) control->installEventFilter(this);
    // The From bound has already advanced the counter, so its partner goes one row back. The first
    // From on a page takes row 1, column 1 and moves the counter to 2; a To with column 1 then
    // lands in row 1, column 2.
    if (c.column > 0 && *at > 0) {
      grid->addWidget(control, *at - 1, 1 + c.column);
    } else {
      auto* label = new QLabel(c.caption, owner);
      label->setBuddy(control);
      grid->addWidget(label, *at, 0);
      grid->addWidget(control, *at, 1);
      ++*at;
    }
    controls_.emplace_back(c.variable, control);
  }
  // The tab widget joined the column inside the loop, so the criteria without a page come below
  // it.
  if (row > 0) column->addLayout(criteria);
  // Makes the buttons that the next lines disable, so it has to run before them.
  placeFrame(column, def_.outputs.has(Output::Spreadsheet));
  if (!def_.outputs.has(Output::Printer)) cmdprint->setEnabled(false);
  if (!def_.outputs.has(Output::Screen)) cmdscreen->setEnabled(false);
  if (!def_.outputs.has(Output::Pdf)) cmdCreate->setEnabled(false);
  finishDesign(QSize(kWidth, 0));
}

ReportForm::~ReportForm() {
  for (const Criterion& c : def_.criteria) session().vars().remove(c.variable);
}

QWidget* ReportForm::criterionControl(std::string_view variable) const {
  for (const auto& [name, control] : controls_)
    if (name == variable) return control;
  return nullptr;
}

const report::Layout* ReportForm::layoutNamed(const std::string& name) const {
  // The definition's own layouts win over registered ones of the same name.
  if (const report::Layout* l = def_.layout(name)) return l;
  return SelectionForm::layoutNamed(name);
}

const Criterion* ReportForm::activeCriterion() const {
  // The control itself must have the focus; focus on a child widget of it does not match.
  QWidget* focus = QApplication::focusWidget();
  for (const Criterion& c : def_.criteria)
    if (QWidget* control = criterionControl(c.variable); control && control == focus) return &c;
  return nullptr;
}

bool ReportForm::keyPress(QKeyEvent* e) {
  if (e->key() != Qt::Key_F5 || !lookups_) return SelectionForm::keyPress(e);
  if (const Criterion* c = activeCriterion(); c && !c->picker.empty()) {
    // The boxes are stored before the picker opens and refreshed after it, so that neither typed
    // text nor the chosen code is lost.
    storeControls();
    session().setText("popfield1", c->variable);
    lookups_->openPicker(c->picker, c->variable, lookups::contextOf(*this));
    refreshControls();
  } else if (!def_.dispatcher.empty()) {
    lookups::LookupKeyRules rules;
    rules.dispatcher = def_.dispatcher;
    rules.textBoxOnly = def_.lookupTextBoxOnly;
    lookups::lookupKey(*this, *lookups_, rules, true);
  }
  return true;
}

bool ReportForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
    if (auto* box = qobject_cast<QWidget*>(watched)) {
      // keyPress() finds the criterion through the focus, so the clicked box must have it before
      // the key is sent.
      box->setFocus(Qt::MouseFocusReason);
      QKeyEvent f10(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
      keyPress(&f10);
      return true;
    }
  }
  return SelectionForm::eventFilter(watched, e);
}

bool ReportForm::selectRows() {
  std::optional<Output> output = outputOf(prtwhere);
  if (!output || !def_.outputs.has(*output)) return false;
  ReportRun run{session(), tables(), *output};
  if (def_.prepare) {
    std::optional<Prepared> p;
    try {
      p = def_.prepare(run);
    } catch (const std::exception& e) {
      session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    }
    if (!p) {
      // output() stops without calling afterOutput() when this method returns false, so the
      // finishing step runs here, also after an exception.
      if (def_.finish) def_.finish(run);
      return false;
    }
    prepared_ = std::move(*p);
  } else {
    if (def_.tables.empty() || def_.layouts.empty()) return false;
    prepared_ = {def_.tables.front().alias, def_.layouts.front().name};
    if (xbase::Cursor* rows = tables().find(prepared_.alias)) rows->goTop();
  }
  return true;
}

void ReportForm::afterOutput(const std::string& choice) {
  std::optional<Output> output = outputOf(choice);
  if (!output || !def_.finish) return;
  ReportRun run{session(), tables(), *output};
  def_.finish(run);
}

void addReport(runtime::Registry& registry, ReportDef def) {
  for (const report::Layout& l : def.layouts) layouts(registry).add(l);
  // Copied now because def is moved from at the end, while the factory needs the name whenever a
  // form opens.
  const std::string name = def.name;
  registry.addForm(name, runtime::FormShow::Modal, [&registry, name](const runtime::FormEnv& env) {
    return new ReportForm(env, *findReport(registry, name), &registry.part<lookups::Lookups>());
  });
  registry.part<ReportDefs>().byName.insert_or_assign(name, std::move(def));
}

}  // namespace reports
