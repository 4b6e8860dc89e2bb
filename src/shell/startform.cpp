#include "startform.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/appdialogs.h"
#include "shell/application.h"
#include "shell/menudefs.h"

namespace shell {

namespace {

bool available(Application& app, const Document& d) {
  return d.name == QLatin1String("checkdata") || app.registry().has(d.name.toStdString());
}

void fill(QListWidget* list, Application& app, bool reports, bool forms, bool favoritesFirst) {
  std::vector<Document> docs;
  for (const Document& d : allDocuments())
    if (available(app, d) && ((d.report && reports) || (!d.report && forms))) docs.push_back(d);
  if (favoritesFirst)
    std::stable_partition(docs.begin(), docs.end(),
                          [&](const Document& d) { return app.favorites().contains(d.name); });
  for (const Document& d : docs) {
    auto* item = new QListWidgetItem(d.prompt, list);
    item->setData(Qt::UserRole, d.name);
    if (favoritesFirst && app.favorites().contains(d.name)) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
  }
  if (list->count()) list->setCurrentRow(0);
}

}  // namespace

StartForm::StartForm(Application& app, bool adding)
    : app_(app), adding_(adding), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("app_favoritepicker"));
  setWindowTitle(adding ? QStringLiteral("Add to Favorites") : QStringLiteral("Quick Start"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(adding ? QStringLiteral("Pick a document to add to the favorites:")
                                   : QStringLiteral("Pick a form or report to run:"),
                            this));
  fill(list_, app, true, true, !adding);
  lay->addWidget(list_);
  auto* row = new QHBoxLayout;
  // Access keys clear of the menu pads' (File, Edit, Tools, Go, Window, Favorites, Data Entry,
  // Maintenance, Reports, System, Help); Enter on the list runs or adds as well.
  auto* run = new QPushButton(adding ? QStringLiteral("Add") : QStringLiteral("R&un"), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  row->addStretch();
  row->addWidget(run);
  if (!adding) {
    auto* fav = new QPushButton(QStringLiteral("Add to Fav&orites"), this);
    row->addWidget(fav);
    connect(fav, &QPushButton::clicked, this, [this] {
      if (auto* it = list_->currentItem()) {
        app_.favorites().add(it->data(Qt::UserRole).toString());
        app_.refreshFavoritesMenu();
      }
    });
  }
  row->addWidget(close);
  lay->addLayout(row);
  connect(run, &QPushButton::clicked, this, [this] { pick(); });
  connect(list_, &QListWidget::itemActivated, this, [this] { pick(); });
  connect(close, &QPushButton::clicked, this, [this] {
    if (auto* w = qobject_cast<QMdiSubWindow*>(parentWidget())) w->close();
  });
}

void StartForm::pick() {
  QListWidgetItem* it = list_->currentItem();
  if (!it) return;
  QString name = it->data(Qt::UserRole).toString();
  if (adding_) {
    app_.favorites().add(name);
    app_.refreshFavoritesMenu();
    if (auto* w = qobject_cast<QMdiSubWindow*>(parentWidget())) w->close();
    return;
  }
  app_.runDocument(name.toStdString());
}

DocumentPicker::DocumentPicker(Application& app, Kind kind, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setObjectName(kind == Kind::Forms ? QStringLiteral("app_newopen") : QStringLiteral("app_reportpicker"));
  setWindowTitle(kind == Kind::Forms ? QStringLiteral("Open") : QStringLiteral("Print Reports"));
  auto* lay = new QVBoxLayout(this);
  fill(list_, app, kind == Kind::Reports, kind == Kind::Forms, false);
  lay->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  lay->addWidget(buttons);
  auto accept = [this] {
    if (auto* it = list_->currentItem()) {
      chosen_ = it->data(Qt::UserRole).toString();
      QDialog::accept();
    }
  };
  connect(buttons, &QDialogButtonBox::accepted, this, accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemActivated, this, accept);
}

}  // namespace shell
