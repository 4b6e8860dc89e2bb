// The Go pad: moves, finds, sorts and filters the selected table of the active form, then lets
// the form show the row it is on. Typed values are compared as values of the field's kind;
// nothing typed becomes expression text.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include "runtime/text.h"
#include "shell/application.h"
#include "shell/fieldorder.h"
#include "shell/mainwindow.h"
#include "shell/texts.h"
#include "xbase/error.h"

namespace shell {

namespace {

using xbase::Cursor;
using xbase::Value;

void after(Application& app) {
  if (auto* f = app.activeForm()) f->refreshForm();
}

// The fields a dialog offers (memo fields cannot be compared), the form's current one first.
QComboBox* fieldChooser(Application& app, Cursor& c, QWidget* parent) {
  auto* box = new QComboBox(parent);
  std::string current = app.activeForm() ? app.activeForm()->currentField() : std::string();
  for (const auto& f : c.table().fields()) {
    if (f.isMemo()) continue;
    box->addItem(QString::fromStdString(f.name));
    if (xbase::lowerAscii(f.name) == current) box->setCurrentIndex(box->count() - 1);
  }
  return box;
}

int fieldOf(Cursor& c, const QComboBox* box) { return c.fieldIndex(box->currentText().toStdString()); }

// The typed text as a value of the field's kind; nullopt when it is not one.
std::optional<Value> typedValue(const xbase::FieldDef& f, const QString& typed) {
  std::string t = runtime::toTable(typed.trimmed());
  switch (f.type) {
    case 'C': case 'V': case 'Q': return Value::character(runtime::toTable(typed));
    case 'L': {
      if (t.empty()) return std::nullopt;
      char ch = char(std::toupper(static_cast<unsigned char>(t[0])));
      if (ch == 'T' || ch == 'Y') return Value::logical(true);
      if (ch == 'F' || ch == 'N') return Value::logical(false);
      return std::nullopt;
    }
    case 'D': case 'T': {
      if (t.empty()) return Value::date(0);
      int y = 0, m = 0, d = 0;
      char s1 = 0, s2 = 0;
      if (std::sscanf(t.c_str(), "%d%c%d%c%d", &m, &s1, &d, &s2, &y) == 5 && s1 == '/' && s2 == '/') {
      } else if (std::sscanf(t.c_str(), "%d-%d-%d", &y, &m, &d) != 3) {
        return std::nullopt;
      }
      if (!xbase::validYmd(y, m, d)) return std::nullopt;
      return Value::date(xbase::julianFromYmd(y, m, d));
    }
    default: {
      auto d = xbase::Decimal::parse(t.empty() ? "0" : t);
      if (!d) return std::nullopt;
      return Value::number(*d);
    }
  }
}

// -1, 0, 1: the field's value against the typed one (text without trailing blanks).
int compareValues(const Value& a, const Value& b) {
  if (a.type() == Value::Type::Character || b.type() == Value::Type::Character) {
    std::string x = runtime::rtrim(a.str()), y = runtime::rtrim(b.str());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.type() == Value::Type::Logical) return int(a.asLogical()) - int(b.asLogical());
  if (a.type() == Value::Type::Date || a.type() == Value::Type::DateTime)
    return a.julian() < b.julian() ? -1 : (a.julian() > b.julian() ? 1 : 0);
  xbase::Decimal x = a.isBlank() ? xbase::Decimal() : a.asDecimal();
  xbase::Decimal y = b.asDecimal();
  return compare(x, y);
}

void gotoRecord(Application& app) {
  Cursor* c = app.selectedCursor();
  if (!c || c->recCount() == 0) return;
  bool ok = false;
  int64_t here = c->eof() ? 1 : std::max<int64_t>(1, c->recno());
  int n = QInputDialog::getInt(&app.mainWindow(), QStringLiteral("Go to"), QStringLiteral("Record number:"),
                               int(here), 1, int(c->recCount()), 1, &ok);
  if (!ok) return;
  c->go(n);
  after(app);
}

void locate(Application& app) {
  Cursor* c = app.selectedCursor();
  if (!c) return;
  QDialog d(&app.mainWindow());
  d.setWindowTitle(QStringLiteral("Locate"));
  auto* field = fieldChooser(app, *c, &d);
  auto* value = new QLineEdit(&d);
  auto* lay = new QFormLayout(&d);
  lay->addRow(QStringLiteral("Field:"), field);
  lay->addRow(QStringLiteral("Begins with:"), value);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  lay->addRow(buttons);
  value->setFocus();  // the field is usually the right one already: the value is what is typed
  if (d.exec() != QDialog::Accepted) return;
  int fi = fieldOf(*c, field);
  if (fi < 0) return;
  QString wanted = value->text().trimmed();
  const int64_t was = c->recno();
  const bool wasEof = c->eof();
  bool found = c->locate([&](const Cursor& cur) {
    return runtime::fromTable(cur.get(fi).toText()).trimmed().startsWith(wanted, Qt::CaseInsensitive);
  });
  if (!found) {
    if (wasEof || !c->go(was)) c->goBottom();
    app.session().notifier().wait("No match found", runtime::WaitKind::NoWait);
  }
  after(app);
}

void sortBy(Application& app, bool descending) {
  Cursor* c = app.selectedCursor();
  if (!c) return;
  std::string field = app.activeForm() ? app.activeForm()->currentField() : std::string();
  int fi = field.empty() ? -1 : c->fieldIndex(field);
  if (fi < 0) {
    QDialog d(&app.mainWindow());
    d.setWindowTitle(descending ? QStringLiteral("Sort Descending") : QStringLiteral("Sort Ascending"));
    auto* chooser = fieldChooser(app, *c, &d);
    auto* lay = new QFormLayout(&d);
    lay->addRow(QStringLiteral("Field:"), chooser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    lay->addRow(buttons);
    if (d.exec() != QDialog::Accepted) return;
    fi = fieldOf(*c, chooser);
  }
  if (fi < 0) return;
  try {
    c->setOrder(std::make_shared<FieldOrder>(c->table(), fi), descending);
    c->goTop();
  } catch (const xbase::error& e) {
    app.say(e.what(), runtime::Icon::Exclamation);
  }
  after(app);
}

void setFilter(Application& app) {
  Cursor* c = app.selectedCursor();
  if (!c) return;
  QDialog d(&app.mainWindow());
  d.setWindowTitle(QStringLiteral("Set Filter"));
  auto* field = fieldChooser(app, *c, &d);
  auto* op = new QComboBox(&d);
  for (const char* o : {"=", "<>", "<", "<=", ">", ">=", "contains"}) op->addItem(QString::fromLatin1(o));
  auto* value = new QLineEdit(&d);
  auto* lay = new QFormLayout(&d);
  lay->addRow(QStringLiteral("Field:"), field);
  lay->addRow(QStringLiteral("Comparison:"), op);
  lay->addRow(QStringLiteral("Value:"), value);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QPushButton* remove = buttons->addButton(QStringLiteral("&Remove Filter"), QDialogButtonBox::ResetRole);
  bool removing = false;
  QObject::connect(remove, &QPushButton::clicked, &d, [&] {
    removing = true;
    d.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  lay->addRow(buttons);
  if (d.exec() != QDialog::Accepted) return;
  if (removing) {
    c->clearFilter();
    c->goTop();
    after(app);
    return;
  }
  int fi = fieldOf(*c, field);
  if (fi < 0) return;
  const auto& def = c->table().field(fi);
  const int kind = op->currentIndex();
  if (kind == 6) {
    QString part = value->text().trimmed();
    c->setFilter([fi, part](const Cursor& cur) {
      return runtime::fromTable(cur.get(fi).toText()).contains(part, Qt::CaseInsensitive);
    }, def.name + " contains " + runtime::toTable(part));
  } else {
    std::optional<Value> v = typedValue(def, value->text());
    if (!v) {
      app.say("Not a value for the field " + def.name + ": " + value->text().toStdString(),
              runtime::Icon::Exclamation);
      return;
    }
    Value bound = *v;
    c->setFilter([fi, kind, bound](const Cursor& cur) {
      int r = compareValues(cur.get(fi), bound);
      switch (kind) {
        case 0: return r == 0;
        case 1: return r != 0;
        case 2: return r < 0;
        case 3: return r <= 0;
        case 4: return r > 0;
        default: return r >= 0;
      }
    }, def.name + " " + op->currentText().toStdString() + " " + runtime::toTable(value->text()));
  }
  c->goTop();
  after(app);
}

}  // namespace

void installGoActions(Application& app) {
  auto hasTable = [&app] { return app.selectedCursor() != nullptr; };
  app.setHandler("go.top", [&app] {
    if (Cursor* c = app.selectedCursor()) c->goTop();
    after(app);
  }, hasTable);
  app.setHandler("go.bottom", [&app] {
    if (Cursor* c = app.selectedCursor()) c->goBottom();
    after(app);
  }, hasTable);
  app.setHandler("go.next", [&app] {
    if (Cursor* c = app.selectedCursor()) {
      c->skip(1);
      if (c->eof()) c->goBottom();
    }
    after(app);
  }, hasTable);
  app.setHandler("go.previous", [&app] {
    if (Cursor* c = app.selectedCursor()) {
      c->skip(-1);
      if (c->bof()) c->goTop();
    }
    after(app);
  }, hasTable);
  app.setHandler("go.goto", [&app] { gotoRecord(app); }, hasTable);
  app.setHandler("go.locate", [&app] { locate(app); }, hasTable);
  app.setHandler("go.sortasc", [&app] { sortBy(app, false); }, hasTable);
  app.setHandler("go.sortdesc", [&app] { sortBy(app, true); }, hasTable);
  app.setHandler("go.filter", [&app] { setFilter(app); }, hasTable);
}

}  // namespace shell
